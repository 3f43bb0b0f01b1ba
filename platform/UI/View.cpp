/*
 * Implements the view tree: subviews owned through shared pointers, weak links up to the superview
 * and window, moves between parents with will/did callbacks, deferred layout, coordinate
 * conversion, hit testing, nested animation durations and a text dump. Moves run through insertAt
 * or detachFromSuperview, which announce a window change to the whole moving subtree, edit the
 * tree, and then refresh cached window pointers top-down before the did-callbacks. setNeedsLayout
 * marks a view and asks its window to schedule a pass, and layoutIfNeeded then walks the tree
 * running controller hooks, pins, constraint resolution and layoutSubviews. Animation calls push
 * their duration on a main-thread stack that currentAnimationDuration reads.
 */
#include <velotra/platform/UI/View.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/LayoutResolver.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <algorithm>
#include <cstdio>
#include <cxxabi.h>
#include <typeinfo>
#include <utility>

namespace velotra::platform {
namespace {

// Every view of the subtree, pre-order, kept alive while callbacks run.
void collectSubtree(const std::shared_ptr<View>& root, std::vector<std::shared_ptr<View>>& out) {
    out.push_back(root);
    for (const auto& sub : root->subviews()) collectSubtree(sub, out);
}

// Each entry is a duration pushed by animate or -1 pushed by performWithoutAnimation; the
// innermost block is at the back.
std::vector<double>& animationStack() {
    static std::vector<double> stack;  // main thread only
    return stack;
}

std::string number(double v) {
    char buf[32];
    // %g drops trailing zeros, so 10.0 prints as "10" and 0.5 as "0.5".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// Every view owns its layer from construction, and the setters below mirror their values into it.
View::View() : layer_(std::make_shared<Layer>()) {}

View::View(Rect frame) : View() {
    setFrame(frame);
}

View::~View() = default;

void View::setFrame(Rect frame) {
    // Compared before assigning so that a move that keeps the size triggers neither pins nor
    // layout.
    bool resized = frame.size != frame_.size;
    frame_ = frame;
    // The bounds origin, the content offset, is kept.
    bounds_.size = frame.size;
    layer_->setFrame(frame);
    if (resized) {
        applyPins();
        setNeedsLayout();
    }
}

void View::setBounds(Rect bounds) {
    double centreX = frame_.midX();
    double centreY = frame_.midY();
    bool resized = bounds.size != bounds_.size;
    bounds_ = bounds;
    frame_.size = bounds.size;
    // Keeps the centre fixed: frame (0,0,100,100) and new bounds size 40x20 put the origin at
    // (30,40).
    frame_.origin = Point{centreX - bounds.size.width / 2, centreY - bounds.size.height / 2};
    layer_->setFrame(frame_);
    if (resized) {
        applyPins();
        setNeedsLayout();
    }
}

// Pinned subviews fill this view's size minus their insets, measured from zero and not from the
// bounds origin.
void View::applyPins() {
    for (const auto& sub : subviews_)
        if (sub->pinnedInsets_) sub->setFrame(Rect{{}, bounds_.size}.inset(*sub->pinnedInsets_));
}

LayoutAnchor View::anchor(LayoutAttribute attribute, LayoutGuideKind guide) const {
    // weak_from_this gives a null view when this view is not owned by a shared pointer; the const
    // cast is needed because the method is const.
    return LayoutAnchor(std::const_pointer_cast<View>(weak_from_this().lock()), attribute, guide);
}

void View::setCenter(Point center) {
    // Only the origin changes, so no layout is requested.
    frame_.origin = Point{center.x - frame_.size.width / 2, center.y - frame_.size.height / 2};
    layer_->setFrame(frame_);
}

void View::setTransform(const AffineTransform& transform) {
    transform_ = transform;
    layer_->transform = transform;
}

void View::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    if (auto* window = dynamic_cast<Window*>(this)) window->visibilityChanged();
    // When the view collapses when hidden, the parent and the framed ancestor above it re-lay out.
    if (collapsesWhenHidden(*this))
        if (auto parent = superview()) parent->setNeedsLayoutUpToFramedView();
}

void View::setAlpha(double alpha) {
    // alpha != alpha holds only for NaN, which becomes 0; other values are clamped, so 1.5 becomes
    // 1.
    alpha_ = alpha != alpha ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    layer_->opacity = alpha_;
}

void View::setBackgroundColor(std::optional<Color> color) {
    backgroundColor_ = color;
    layer_->backgroundColor = color;
}

std::optional<Color> View::tintColor() const {
    // The nearest ancestor with its own tint wins before the fallback.
    if (tintColor_) return tintColor_;
    if (auto parent = superview()) return parent->tintColor();
    return Color::rgba(0, 122.0 / 255, 1.0);  // the system blue
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // Depth-first pre-order, so this view and then earlier subviews win over later ones.
    if (tag_ == tag) return shared_from_this();
    for (const auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

// MARK: Tree

std::shared_ptr<Window> View::window() const {
    // A view marked as a window answers with itself, or null when not owned by a shared pointer.
    if (isWindow_) {
        auto self = weak_from_this().lock();
        return self ? std::static_pointer_cast<Window>(std::const_pointer_cast<View>(self)) : nullptr;
    }
    return window_.lock();
}

// Takes the window from the superview (already up to date), then passes it
// down the subtree.
void View::refreshWindow() {
    if (!isWindow_) {
        auto parent = superview_.lock();
        window_ = parent ? parent->window() : nullptr;
    }
    for (const auto& sub : subviews_) sub->refreshWindow();
}

void View::addSubview(const std::shared_ptr<View>& view) {
    if (!view) return;
    std::size_t end = subviews_.size();
    // A view that is already a child is erased before inserting, so the end index drops by one:
    // re-adding the first of three lands it at index 2, the last.
    if (view->superview().get() == this) --end;  // it moves to the front
    insertAt(view, end);
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view) return;
    std::size_t count = subviews_.size();
    // Same adjustment, so an oversized index clamps to the end after the erase.
    if (view->superview().get() == this) --count;
    insertAt(view, std::min(index, count));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    insertNextTo(view, sibling, true);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    insertNextTo(view, sibling, false);
}

void View::insertNextTo(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling, bool above) {
    if (!view) return;
    // An absent, identical or foreign sibling falls back to appending.
    if (!sibling || sibling == view || sibling->superview().get() != this) return addSubview(view);
    // Erasing first means the sibling's index below is taken after removal; a view that is already
    // a child is then placed directly, with no callbacks or layout.
    if (view->superview().get() == this)
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    std::size_t index = static_cast<std::size_t>(it - subviews_.begin()) + (above ? 1 : 0);
    if (view->superview().get() == this) {
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
        return;
    }
    insertAt(view, index);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    // Order changes alone trigger no callbacks and no layout.
    subviews_.push_back(view);
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
}

void View::insertAt(const std::shared_ptr<View>& view, std::size_t index) {
    // No cycles: only a view with subviews can be above this one.
    if (view.get() == this || (!view->subviews_.empty() && isDescendantOf(*view))) return;
    // Requires this view to be owned by a shared pointer; it becomes the new superview_.
    auto self = shared_from_this();
    auto oldParent = view->superview();
    if (oldParent.get() == this) {
        // Reordering among siblings: the window stays, no callbacks.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        // The index is clamped after the erase, since the list is one shorter.
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
        return;
    }
    // Windows are compared before any edit; only a change notifies the subtree.
    auto oldWindow = view->window();
    auto newWindow = window();
    std::vector<std::shared_ptr<View>> subtree;
    bool windowChanges = oldWindow != newWindow;
    if (windowChanges) {
        collectSubtree(view, subtree);
        // Will-callbacks run before the tree is edited, so each view still sees its old window.
        for (const auto& v : subtree) v->willMoveToWindow(newWindow);
    }
    view->willMoveToSuperview(self);
    if (oldParent) {
        // Pins are relative to the old parent and are dropped on moving.
        view->pinnedInsets_.reset();
        oldParent->willRemoveSubview(view);
        auto& siblings = oldParent->subviews_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    }
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    // Set before refreshWindow, which reads superview_ to find the new window.
    view->superview_ = self;
    if (windowChanges) {
        view->refreshWindow();
        for (const auto& v : subtree) {
            // Runs after refreshWindow, so window() already answers the new window.
            v->didMoveToWindow();
            if (auto controller = v->viewController()) controller->rootViewMovedToWindow(newWindow);
        }
    }
    view->didMoveToSuperview();
    didAddSubview(view);
    view->setNeedsLayout();
    setNeedsLayout();
}

void View::removeFromSuperview() {
    if (!superview()) return;
    // The parent's list may hold the only strong reference; without this the view could be
    // destroyed inside detachFromSuperview.
    auto keep = shared_from_this();
    detachFromSuperview();
}

void View::detachFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto self = shared_from_this();
    auto oldWindow = window();
    std::vector<std::shared_ptr<View>> subtree;
    // Only a view in a window has a window change to announce, always to null.
    if (oldWindow) {
        collectSubtree(self, subtree);
        for (const auto& v : subtree) v->willMoveToWindow(nullptr);
    }
    willMoveToSuperview(nullptr);
    parent->willRemoveSubview(self);
    pinnedInsets_.reset();
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    superview_.reset();
    if (oldWindow) {
        // superview_ is already reset, so this clears window_ across the subtree.
        refreshWindow();
        for (const auto& v : subtree) {
            v->didMoveToWindow();
            if (auto controller = v->viewController()) controller->rootViewMovedToWindow(nullptr);
        }
    }
    didMoveToSuperview();
    // Only the parent is marked; the detached view keeps its flags.
    parent->setNeedsLayout();
}

bool View::isDescendantOf(const View& view) const {
    // Starts at this view, so a view counts as its own descendant.
    for (const View* v = this; v;) {
        if (v == &view) return true;
        auto parent = v->superview_.lock();
        v = parent.get();
    }
    return false;
}

void View::willMoveToWindow(const std::shared_ptr<Window>&) {}
void View::didMoveToWindow() {}
void View::willMoveToSuperview(const std::shared_ptr<View>&) {}
void View::didMoveToSuperview() {}
void View::didAddSubview(const std::shared_ptr<View>&) {}
void View::willRemoveSubview(const std::shared_ptr<View>&) {}

std::shared_ptr<ViewController> View::nearestViewController() const {
    for (const View* v = this; v;) {
        if (auto controller = v->viewController()) return controller;
        auto parent = v->superview_.lock();
        v = parent.get();
    }
    return nullptr;
}

// MARK: Layout

void View::setNeedsLayout() {
    needsLayout_ = true;
    // A fresh request makes the next pass resolve this view's constraints itself.
    placedByEnclosingPass_ = false;
    // A view outside a window is only marked; the pass waits until it joins one.
    if (auto w = window()) w->scheduleLayout();
}

void View::setNeedsLayoutUpToFramedView() {
    setNeedsLayout();
    View* framed = this;
    // Climbs to the nearest ancestor with translatesAutoresizing_ set, or the root, and marks it
    // as well.
    while (!framed->translatesAutoresizing_) {
        auto parent = framed->superview_.lock();
        if (!parent) break;
        framed = parent.get();
    }
    if (framed != this) framed->setNeedsLayout();
}

void View::layoutIfNeeded() {
    // Held so that controller hooks removing this view cannot free it mid-pass.
    auto keep = weak_from_this().lock();
    if (needsLayout_) {
        needsLayout_ = false;
        auto controller = viewController();
        if (controller) controller->viewWillLayoutSubviews();
        applyPins();
        // An enclosing pass placed this view's constraint-placed views with
        // this view's frame as it is now; resolving them again finds the same
        // frames, at the cost of the whole subtree per level.
        if (!std::exchange(placedByEnclosingPass_, false)) resolveConstraints(*this);
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    // Iterates a copy so that layout code adding or removing subviews cannot invalidate the loop.
    auto subviews = subviews_;
    for (const auto& sub : subviews) sub->layoutIfNeeded();
}

void View::layoutSubviews() {}

Size View::intrinsicContentSize() const {
    return Size{kNoIntrinsicMetric, kNoIntrinsicMetric};
}

Size View::sizeThatFits(Size) const {
    return bounds_.size;
}

void View::sizeToFit() {
    // The default sizeThatFits returns the current size, so sizeToFit changes nothing unless
    // overridden.
    Size fit = sizeThatFits(bounds_.size);
    setFrame(Rect{frame_.origin, fit});
}

EdgeInsets View::safeAreaInsets() const {
    auto w = window();
    if (!w) return {};
    EdgeInsets windowInsets = w->windowSafeAreaInsets();
    if (w.get() == this) return windowInsets;
    Rect inWindow = convertRectTo(bounds_, w.get());
    Rect windowBounds = w->bounds();
    EdgeInsets out;
    // Each edge is the overlap with the window's inset band: window inset top 44 and the view at
    // y=20 in the window give top 24.
    out.top = std::max(0.0, windowBounds.minY() + windowInsets.top - inWindow.minY());
    out.left = std::max(0.0, windowBounds.minX() + windowInsets.left - inWindow.minX());
    out.bottom = std::max(0.0, inWindow.maxY() - (windowBounds.maxY() - windowInsets.bottom));
    out.right = std::max(0.0, inWindow.maxX() - (windowBounds.maxX() - windowInsets.right));
    // Clamped so no inset exceeds the view's own size.
    out.top = std::min(out.top, bounds_.height());
    out.bottom = std::min(out.bottom, bounds_.height());
    out.left = std::min(out.left, bounds_.width());
    out.right = std::min(out.right, bounds_.width());
    return out;
}

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    if (constraint) constraint->activateOn(shared_from_this());
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& c : constraints) addConstraint(c);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    auto it = std::find(constraints_.begin(), constraints_.end(), constraint);
    if (it == constraints_.end()) return;
    constraints_.erase(it);
    // Off this view it takes no part in layout: it is inactive until activated again.
    if (constraint->isActive()) constraint->setActive(false);
}

// MARK: Conversion

Point View::toScreen(Point p) const {
    const View* v = this;
    std::shared_ptr<View> hold;
    for (;;) {
        // Each step subtracts the bounds origin and adds the frame origin, up to the topmost
        // ancestor; transforms are not applied.
        p = Point{p.x - v->bounds_.origin.x + v->frame_.origin.x, p.y - v->bounds_.origin.y + v->frame_.origin.y};
        // hold keeps the parent alive while v points into it.
        hold = v->superview_.lock();
        if (!hold) return p;
        v = hold.get();
    }
}

Point View::fromScreen(Point p) const {
    std::vector<const View*> chain;
    std::vector<std::shared_ptr<View>> holds;
    for (const View* v = this; v;) {
        chain.push_back(v);
        // holds keep every ancestor alive while chain stores raw pointers.
        holds.push_back(v->superview_.lock());
        v = holds.back().get();
    }
    // Root first, undoing toScreen's steps in reverse order.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const View* v = *it;
        p = Point{p.x - v->frame_.origin.x + v->bounds_.origin.x, p.y - v->frame_.origin.y + v->bounds_.origin.y};
    }
    return p;
}

Point View::convertPointTo(Point point, const View* view) const {
    std::shared_ptr<View> target;
    // With no target, the window is used, or else the topmost ancestor.
    if (!view) {
        target = window();
        if (!target) {
            // The top of this tree.
            const View* top = this;
            std::shared_ptr<View> hold;
            while ((hold = top->superview_.lock())) top = hold.get();
            view = top;
        }
        if (target) view = target.get();
    }
    // Maps up to this tree's root and down the target's chain; positions match only when both
    // views share that root.
    return view->fromScreen(toScreen(point));
}

Point View::convertPointFrom(Point point, const View* view) const {
    if (!view) {
        auto w = window();
        if (w) return fromScreen(w->toScreen(point));
        const View* top = this;
        std::shared_ptr<View> hold;
        while ((hold = top->superview_.lock())) top = hold.get();
        return fromScreen(top->toScreen(point));
    }
    return fromScreen(view->toScreen(point));
}

Rect View::convertRectTo(Rect rect, const View* view) const {
    // Conversion only translates, so the size passes through unchanged.
    return Rect{convertPointTo(rect.origin, view), rect.size};
}

Rect View::convertRectFrom(Rect rect, const View* view) const {
    return Rect{convertPointFrom(rect.origin, view), rect.size};
}

// MARK: Hit testing

std::shared_ptr<View> View::hitTest(Point point) {
    // A hidden, non-interactive or nearly transparent view (alpha at most 0.01), or a point
    // outside, excludes the whole subtree.
    if (hidden_ || !userInteractionEnabled_ || alpha_ <= 0.01 || !pointInside(point)) return nullptr;
    // Iterates a copy, back to front, so the frontmost subview, the last one, wins.
    auto subviews = subviews_;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        const auto& sub = *it;
        // Converts from this view's bounds space to the subview's.
        Point local{point.x - sub->frame_.origin.x + sub->bounds_.origin.x,
                    point.y - sub->frame_.origin.y + sub->bounds_.origin.y};
        if (auto hit = sub->hitTest(local)) return hit;
    }
    return shared_from_this();
}

bool View::pointInside(Point point) const {
    return bounds_.contains(point);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer moves from any other view it was attached to.
    if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer);
    // Adding it twice to the same view is a no-op.
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) != gestureRecognizers_.end())
        return;
    gestureRecognizers_.push_back(recognizer);
    recognizer->view_ = weak_from_this();
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
    if (it == gestureRecognizers_.end()) return;
    gestureRecognizers_.erase(it);
    recognizer->view_.reset();
}

bool View::handleTap(Point) {
    return false;
}

// MARK: Animation

void View::animate(double duration, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
    animate(duration, 0, AnimationOptions::None, changes, std::move(completion));
}

void View::animate(double duration, double delay, AnimationOptions, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
    // The negated comparisons also catch NaN, which becomes 0.
    if (!(duration >= 0)) duration = 0;
    if (!(delay >= 0)) delay = 0;
    animationStack().push_back(duration);
    // The guard pops the entry even if changes throws.
    struct Pop {
        ~Pop() { animationStack().pop_back(); }
    } pop;
    if (changes) changes();
    if (!completion) return;
    // The completion always receives true.
    auto done = [completion = std::move(completion)] { completion(true); };
    double total = duration + delay;
    // Runs on the main run loop after duration plus delay; with zero it is posted, never called
    // synchronously.
    if (total > 0)
        RunLoop::main().postAfter(seconds(total), std::move(done));
    else
        RunLoop::main().post(std::move(done));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    // -1 hides any outer duration, though blocks nested inside can push their own.
    animationStack().push_back(-1);
    struct Pop {
        ~Pop() { animationStack().pop_back(); }
    } pop;
    if (changes) changes();
}

std::optional<double> View::currentAnimationDuration() {
    const auto& stack = animationStack();
    // The innermost block decides.
    if (stack.empty() || stack.back() < 0) return std::nullopt;
    return stack.back();
}

// MARK: Description

std::string View::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the mangled name if demangling fails; the namespace is then stripped, so
    // "velotra::platform::View" becomes "View".
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string View::describeContent() const {
    return {};
}

std::string View::description() const {
    std::string out;
    describeInto(out, 0);
    return out;
}

void View::describeInto(std::string& out, int depth) const {
    // Two spaces per level of depth.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += className();
    out += " frame=(" + number(frame_.minX()) + " " + number(frame_.minY()) + "; " + number(frame_.width()) + " " +
           number(frame_.height()) + ")";
    // The offset is shown only when the bounds origin is not zero.
    if (bounds_.origin != Point{}) out += " offset=(" + number(bounds_.origin.x) + " " + number(bounds_.origin.y) + ")";
    if (hidden_) out += " hidden";
    if (alpha_ != 1) out += " alpha=" + number(alpha_);
    if (tag_ != 0) out += " tag=" + std::to_string(tag_);
    if (!accessibilityIdentifier_.empty()) out += " id=" + accessibilityIdentifier_;
    std::string content = describeContent();
    if (!content.empty()) out += " " + content;
    out += "\n";
    // Pre-order recursion, so each subview's line follows its parent's.
    for (const auto& sub : subviews_) sub->describeInto(out, depth + 1);
}

}  // namespace velotra::platform
