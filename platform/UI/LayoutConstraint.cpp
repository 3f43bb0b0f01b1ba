/*
 * Builds constraints from anchors and keeps each active one recorded on at most one holding view.
 * setActive picks the holder as the nearest common ancestor of the two items, activateOn (for
 * View::addConstraint) is given it, and attach moves the constraint between views' constraints_
 * lists. Each activation, deactivation, and change of constant or truncation on an active
 * constraint goes through markNeedsLayout. pinEdges builds four equalities, attaches them to the
 * container, and places the view at once if it is already the container's subview.
 */
#include <velotra/platform/UI/LayoutConstraint.h>

#include <velotra/platform/UI/View.h>

#include <algorithm>
#include <utility>

namespace velotra::platform {
namespace {

// make_shared is required because attach and setActive call shared_from_this, which needs the
// constraint to be owned by a shared_ptr.
std::shared_ptr<LayoutConstraint> make(const LayoutAnchor& first, LayoutRelation relation,
                                       std::optional<LayoutAnchor> second, double multiplier, double constant) {
    return std::make_shared<LayoutConstraint>(first, relation, std::move(second), multiplier, constant);
}

// Walks up from a and returns the first view that b lies within. For a badge under a card under
// root and b = root, it tries badge, then card, then root, and returns root. A null side yields
// the other view, so a constraint with no second item is held by its first item. With no shared
// ancestor it falls back to a.
std::shared_ptr<View> commonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
    if (!a) return b;
    if (!b) return a;
    for (auto v = a; v; v = v->superview())
        if (b->isDescendantOf(*v)) return v;
    return a;
}

// Asks for a layout pass that follows a change of `c`: its views, and the
// pass that places them (the view holding it, or that view's superview when
// it holds a constraint on itself), or the pass above that one when their
// frames may depend on the change (a container sized from its content).
void markNeedsLayout(const LayoutConstraint& c, const std::shared_ptr<View>& holder) {
    auto first = c.firstItem();
    auto second = c.secondItem();
    for (const auto& view : {first, second})
        if (view) view->setNeedsLayout();
    if (!holder) return;
    // For a card's width constant held by the card, this marks the card's superview pass or above.
    // For a card-to-root constraint held by root, it marks root's.
    if (holder == first || holder == second) {
        if (auto parent = holder->superview()) parent->setNeedsLayoutUpToFramedView();
    } else {
        holder->setNeedsLayoutUpToFramedView();
    }
}

}  // namespace

// Every anchor-to-anchor and constant form uses a multiplier of 1; only the dimension overload at
// the end takes one. The constant forms pass no second anchor, so secondItem is null.
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double constant) const {
    return make(*this, LayoutRelation::Equal, other, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                             double constant) const {
    return make(*this, LayoutRelation::GreaterThanOrEqual, other, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& other,
                                                                          double constant) const {
    return make(*this, LayoutRelation::LessThanOrEqual, other, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double constant) const {
    return make(*this, LayoutRelation::Equal, std::nullopt, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToConstant(double constant) const {
    return make(*this, LayoutRelation::GreaterThanOrEqual, std::nullopt, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToConstant(double constant) const {
    return make(*this, LayoutRelation::LessThanOrEqual, std::nullopt, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& dimension, double multiplier,
                                                                double constant) const {
    return make(*this, LayoutRelation::Equal, dimension, multiplier, constant);
}

LayoutConstraint::LayoutConstraint(LayoutAnchor first, LayoutRelation relation, std::optional<LayoutAnchor> second,
                                   double multiplier, double constant)
    : first_(std::move(first)), relation_(relation), second_(std::move(second)), multiplier_(multiplier),
      constant_(constant) {}

void LayoutConstraint::setConstant(double constant) {
    // An equal value returns before any marking, so setting the same constant again schedules no
    // layout.
    if (constant == constant_) return;
    constant_ = constant;
    if (active_) markNeedsLayout(*this, holder_.lock());
}

void LayoutConstraint::setTruncatesToWholeNumber(bool truncates) {
    if (truncates == truncates_) return;
    truncates_ = truncates;
    if (active_) markNeedsLayout(*this, holder_.lock());
}

void LayoutConstraint::attach(const std::shared_ptr<View>& holder) {
    auto self = shared_from_this();
    // Leaving the old holder's list first keeps a moved constraint recorded on one view only, as
    // when a view's constraint is added to another view.
    if (auto old = holder_.lock(); old && old != holder) std::erase(old->constraints_, self);
    active_ = true;
    holder_ = holder;
    // The find guard stops a re-attach to the same holder from adding a duplicate entry. A null
    // holder leaves the constraint active but recorded on no view.
    if (holder && std::find(holder->constraints_.begin(), holder->constraints_.end(), self) == holder->constraints_.end())
        holder->constraints_.push_back(self);
}

void LayoutConstraint::activateOn(const std::shared_ptr<View>& holder) {
    if (active_ && holder_.lock() == holder) return;
    attach(holder);
    markNeedsLayout(*this, holder);
}

void LayoutConstraint::setActive(bool active) {
    if (active == active_) return;
    if (active) {
        auto holder = commonAncestor(firstItem(), secondItem());
        attach(holder);
        markNeedsLayout(*this, holder);
    } else {
        // active_ and holder_ are cleared before View::removeConstraint runs, so a deactivation
        // that call starts finds the constraint already inactive and returns at the first check.
        // The old holder is still passed on so its pass follows the removal.
        active_ = false;
        auto self = shared_from_this();
        auto holder = std::exchange(holder_, {}).lock();
        if (holder) holder->removeConstraint(self);
        markNeedsLayout(*this, holder);
    }
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    // Null entries are skipped; the rest go in list order, which sets their order in each holder's
    // list.
    for (const auto& c : constraints)
        if (c) c->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& c : constraints)
        if (c) c->setActive(false);
}

std::vector<std::shared_ptr<LayoutConstraint>> LayoutConstraint::pinEdges(const std::shared_ptr<View>& view,
                                                                         const std::shared_ptr<View>& container,
                                                                         const EdgeInsets& insets) {
    if (!view || !container) return {};
    std::vector<std::shared_ptr<LayoutConstraint>> list{
        view->topAnchor().constraintEqualTo(container->topAnchor(), insets.top),
        view->leadingAnchor().constraintEqualTo(container->leadingAnchor(), insets.left),
        view->widthAnchor().constraintEqualTo(container->widthAnchor(), 1, -(insets.left + insets.right)),
        view->heightAnchor().constraintEqualTo(container->heightAnchor(), 1, -(insets.top + insets.bottom)),
    };
    // These attach straight to the container, not to a common ancestor, and attaching alone asks
    // for no layout.
    for (const auto& c : list) c->attach(container);
    view->pinnedInsets_ = insets;
    if (view->superview() == container) {
        Rect b = container->bounds();
        // Example: a 400x800 container with insets 10 top, 20 left, 20 right, 10 bottom gives (20,
        // 10, 360, 780), which matches what the four constraints give.
        view->setFrame(Rect{{}, b.size}.inset(insets));
    }
    return list;
}

}  // namespace velotra::platform
