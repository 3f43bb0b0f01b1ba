#include <velotra/platform/UI/LayoutConstraint.h>

#include <velotra/platform/UI/View.h>

#include <utility>

namespace velotra::platform {
namespace {

std::shared_ptr<LayoutConstraint> make(const LayoutAnchor& first, LayoutRelation relation,
                                       std::optional<LayoutAnchor> second, double multiplier, double constant) {
    return std::make_shared<LayoutConstraint>(first, relation, std::move(second), multiplier, constant);
}

std::shared_ptr<View> commonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
    if (!a) return b;
    if (!b) return a;
    for (auto v = a; v; v = v->superview())
        if (b->isDescendantOf(*v)) return v;
    return a;
}

// Asks for a layout pass that follows a change of `c`: its views, and the
// view whose pass places them (the view holding it, or that view's superview
// when it holds a constraint on itself).
void markNeedsLayout(const LayoutConstraint& c, const std::shared_ptr<View>& holder) {
    auto first = c.firstItem();
    auto second = c.secondItem();
    for (const auto& view : {first, second})
        if (view) view->setNeedsLayout();
    if (!holder) return;
    if (holder == first || holder == second) {
        if (auto parent = holder->superview()) parent->setNeedsLayout();
    } else {
        holder->setNeedsLayout();
    }
}

}  // namespace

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
    if (constant == constant_) return;
    constant_ = constant;
    if (active_) markNeedsLayout(*this, holder_.lock());
}

void LayoutConstraint::setTruncatesToWholeNumber(bool truncates) {
    if (truncates == truncates_) return;
    truncates_ = truncates;
    if (active_) markNeedsLayout(*this, holder_.lock());
}

void LayoutConstraint::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    auto self = shared_from_this();
    if (active) {
        auto holder = commonAncestor(firstItem(), secondItem());
        holder_ = holder;
        if (holder) holder->addConstraint(self);
        markNeedsLayout(*this, holder);
    } else {
        auto holder = std::exchange(holder_, {}).lock();
        if (holder) holder->removeConstraint(self);
        markNeedsLayout(*this, holder);
    }
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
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
    for (const auto& c : list) {
        c->active_ = true;
        c->holder_ = container;
        container->addConstraint(c);
    }
    view->pinnedInsets_ = insets;
    if (view->superview() == container) {
        Rect b = container->bounds();
        view->setFrame(Rect{{}, b.size}.inset(insets));
    }
    return list;
}

}  // namespace velotra::platform
