/*
 * Makes the view's bounds origin its scroll offset and drives drags of that offset from a pan
 * recogniser. The recogniser asks takesPanStartingWith before it begins, and its action calls
 * handlePan. handlePan starts a drag on the first movement, moves the offset on each step and ends
 * the drag on release. On release, endDragging works out a rest offset, passes it through
 * targetContentOffset and the delegate, and jumps there. dragging_, dragStartOffset_ and the main
 * run loop's tracking mode are set when a drag begins and cleared when it ends or the view is
 * destroyed.
 */
#include <velotra/platform/UI/ScrollView.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/GestureRecognizer.h>

#include <algorithm>
#include <cmath>

namespace velotra::platform {

namespace {

// The pan that drags a scroll view, asking it which pans it takes wherever
// the recogniser is attached.
class ScrollViewPan final : public PanGestureRecognizer {
public:
    ScrollViewPan(std::weak_ptr<const ScrollView> scrollView, Action action)
        : PanGestureRecognizer(std::move(action)), scrollView_(std::move(scrollView)) {}

protected:
    // A pan begins only while the scroll view is still alive and accepts the first movement.
    bool beginsWith(Point movement) const override {
        auto scrollView = scrollView_.lock();
        return scrollView && scrollView->takesPanStartingWith(movement);
    }

private:
    // Weak, because the scroll view owns this recogniser through pan_, so a strong reference back
    // would keep both alive.
    std::weak_ptr<const ScrollView> scrollView_;
};

}  // namespace

ScrollView::~ScrollView() {
    // A view destroyed mid-drag must not leave the run loop stuck in tracking mode.
    if (dragging_) RunLoop::main().setTracking(false);
}

void ScrollView::setContentOffset(Point offset) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
}

void ScrollView::setContentOffset(Point offset, bool) {
    setContentOffset(offset);
}

void ScrollView::setBounds(Rect bounds) {
    // Compared before View::setBounds, which replaces the old origin; a size-only change skips
    // layout and the delegate.
    bool moved = bounds.origin != this->bounds().origin;
    View::setBounds(bounds);
    if (!moved) return;
    setNeedsLayout();
    // The subclass hook runs before the delegate hears of the scroll.
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

Point ScrollView::minimumContentOffset() const {
    return Point{-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const {
    Rect b = bounds();
    Point min = minimumContentOffset();
    // Content 1000 high, bottom inset 0, bounds 200 high gives max y 800; content shorter than the
    // view gives the minimum.
    return Point{std::max(min.x, contentSize_.width + contentInset_.right - b.width()),
                 std::max(min.y, contentSize_.height + contentInset_.bottom - b.height())};
}

bool ScrollView::scrollsHorizontally() const {
    // alwaysBounce makes an axis draggable even when the content fits.
    return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::scrollsVertically() const {
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() {
    if (!pan_) {
        // The action captures a weak pointer so the recogniser never keeps the view alive;
        // shared_from_this requires shared ownership.
        std::weak_ptr<View> weak = weak_from_this();
        std::weak_ptr<const ScrollView> me = std::static_pointer_cast<const ScrollView>(shared_from_this());
        pan_ = std::make_shared<ScrollViewPan>(me, [weak](GestureRecognizer& recognizer) {
            auto self = std::static_pointer_cast<ScrollView>(weak.lock());
            if (self) self->handlePan(static_cast<PanGestureRecognizer&>(recognizer));
        });
        addGestureRecognizer(pan_);
    }
    return pan_;
}

bool ScrollView::takesPanStartingWith(Point movement) const {
    const bool horizontal = scrollsHorizontally();
    const bool vertical = scrollsVertically();
    // A view that scrolls on one axis only refuses pans that start mostly along the other.
    if (horizontal && !vertical) return !PanGestureRecognizer::isMostlyVertical(movement);
    if (vertical && !horizontal) return !PanGestureRecognizer::isMostlyHorizontal(movement);
    return true;
}

void ScrollView::didMoveToWindow() {
    View::didMoveToWindow();
    // Entering a window attaches the recogniser if no earlier call has.
    if (window()) panGestureRecognizer();
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
    switch (pan.state()) {
    case GestureState::Began:  // at the touch's first movement, already under way
    case GestureState::Changed:
        // scrollEnabled is checked only when a drag begins, so turning it off mid-drag doesn't
        // stop that drag.
        if (pan.state() == GestureState::Began && scrollEnabled_) beginDragging();
        if (dragging_) {
            Point t = pan.translationInView(this);
            // The offset moves against the touch: a touch moved up 30 (t.y = -30) raises the
            // offset by 30.
            dragToOffset(Point{dragStartOffset_.x - t.x, dragStartOffset_.y - t.y});
        }
        break;
    case GestureState::Ended: {
        if (!dragging_) break;
        Point t = pan.translationInView(this);
        dragToOffset(Point{dragStartOffset_.x - t.x, dragStartOffset_.y - t.y});
        // The content moves against the touch: a touch lifted while moving
        // up carries the offset on down the content.
        Point touch = pan.velocityInView(this);
        endDragging(Point{-touch.x, -touch.y});
        break;
    }
    case GestureState::Cancelled:
    case GestureState::Failed:
        // A cancelled or failed pan ends the drag with zero velocity.
        if (dragging_) endDragging(Point{});
        break;
    case GestureState::Possible:
        break;
    }
}

void ScrollView::beginDragging() {
    if (dragging_) return;
    // Keeps this view alive through delegate calls that might drop its other owners.
    auto keep = shared_from_this();
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    RunLoop::main().setTracking(true);
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragToOffset(Point offset) {
    Point target = contentOffset();
    Point min = minimumContentOffset();
    Point max = maximumContentOffset();
    // An axis that doesn't scroll keeps its coordinate; with bounces the pull may pass the edges
    // until release clamps it.
    if (scrollsHorizontally()) target.x = bounces_ ? offset.x : std::clamp(offset.x, min.x, max.x);
    if (scrollsVertically()) target.y = bounces_ ? offset.y : std::clamp(offset.y, min.y, max.y);
    setContentOffset(target);
}

Point ScrollView::targetContentOffset(Point proposed, Point velocity) const {
    Point min = minimumContentOffset();
    Point max = maximumContentOffset();
    Point target = proposed;
    if (pagingEnabled_) {
        // One page at most per release, in the direction of the velocity (or
        // to the nearest page when released at rest).
        Rect b = bounds();
        Point start = dragStartOffset_;
        // Page 200, drag started at 0, now 30, positive velocity: current 0, ceil(0.15) = 1, so
        // the result is 200; at rest at 250 it rounds to 200.
        auto snap = [](double now, double from, double page, double v) {
            // Zero-size bounds leave the coordinate unsnapped.
            if (page <= 0) return now;
            double current = std::round((from) / page);
            double nearest = std::round(now / page);
            if (v > 0) nearest = std::min(current + 1, std::ceil(now / page));
            else if (v < 0) nearest = std::max(current - 1, std::floor(now / page));
            return nearest * page;
        };
        Point now = contentOffset();
        target = Point{snap(now.x, start.x, b.width(), velocity.x), snap(now.y, start.y, b.height(), velocity.y)};
    }
    target.x = std::clamp(target.x, min.x, max.x);
    target.y = std::clamp(target.y, min.y, max.y);
    // An axis that doesn't scroll keeps its current coordinate whatever paging or clamping
    // proposed.
    if (!scrollsHorizontally()) target.x = contentOffset().x;
    if (!scrollsVertically()) target.y = contentOffset().y;
    return target;
}

void ScrollView::endDragging(Point velocity) {
    if (!dragging_) return;
    auto keep = shared_from_this();
    Point now = contentOffset();
    // At rate 0.998 the carry is 0.499 s, so velocity 100 from offset 40 proposes 89.9, rounded to
    // 90.
    double carry = decelerationRate_ / (1 - decelerationRate_) / 1000;
    Point proposed{std::round(now.x + velocity.x * carry), std::round(now.y + velocity.y * carry)};
    Point target = targetContentOffset(proposed, velocity);
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
    // Cleared only after willEnd, so the delegate still sees isDragging there.
    dragging_ = false;
    RunLoop::main().setTracking(false);
    // Deceleration is reported only when the target differs from where the drag was released.
    bool decelerates = target != now;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerates);
    if (decelerates) {
        // The offset jumps straight to the target, then the rest is reported.
        setContentOffset(target);
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
    }
}

}  // namespace velotra::platform
