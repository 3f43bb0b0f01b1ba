/*
 * Delivers taps and pans to gesture recognisers. dispatchTap walks from the hit view up to the
 * root, letting the first accepting tap recogniser win or a view's own handleTap take the tap,
 * then fires recognisers allowed to recognise alongside the winner. A pan goes through touchDown,
 * mayBegin, begin, then move calls and end or cancel; its translation is measured from the point
 * stored at touchDown. Every reported state change goes through setState, which runs the actions.
 */
#include <velotra/platform/UI/GestureRecognizer.h>

#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

#include <cmath>

namespace velotra::platform {
GestureRecognizer::GestureRecognizer(Action action) {
    addTarget(std::move(action));
}

void GestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

// Possible and Failed are stored but not reported. The actions are copied so one may add targets
// while they run, and keep holds the recogniser alive.
void GestureRecognizer::setState(GestureState state) {
    state_ = state;
    if (state == GestureState::Possible || state == GestureState::Failed) return;
    auto keep = weak_from_this().lock();
    auto actions = actions_;
    for (const auto& action : actions) action(*this);
}

void GestureRecognizer::setLocation(const std::shared_ptr<View>& root, Point point) {
    root_ = root;
    location_ = point;
}

// Without a root the raw stored point is returned; a null view converts from the root into window
// coordinates.
Point GestureRecognizer::locationInView(const View* view) const {
    auto root = root_.lock();
    if (!root) return location_;
    if (!view) return root->convertPointTo(location_, nullptr);
    return view->convertPointFrom(location_, root.get());
}

bool GestureRecognizer::delegateAccepts(Point locationInRoot) {
    // The begin question is asked only if the touch question passed.
    return delegateAcceptsTouch(locationInRoot) && delegateAcceptsBegin();
}

bool GestureRecognizer::delegateAcceptsTouch(Point locationInRoot) {
    auto delegate = delegate_.lock();
    // A missing delegate or an unanswered question counts as yes.
    return !delegate || delegate->shouldReceiveTouch(*this, locationInRoot).value_or(true);
}

bool GestureRecognizer::delegateAcceptsBegin() {
    auto delegate = delegate_.lock();
    return !delegate || delegate->shouldBegin(*this).value_or(true);
}

bool GestureRecognizer::dispatchTap(const std::shared_ptr<View>& root, Point point) {
    if (!root) return false;
    auto hit = root->hitTest(root->convertPointFrom(point, root.get()));
    if (!hit) return false;
    std::shared_ptr<TapGestureRecognizer> winner;
    std::shared_ptr<View> chain = hit;
    for (; chain; chain = chain->superview()) {
        auto recognizers = chain->gestureRecognizers();
        for (const auto& r : recognizers) {
            auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(r);
            if (!tap || !tap->isEnabled()) continue;
            tap->setLocation(root, point);
            if (!tap->delegateAccepts(point)) continue;
            winner = tap;
            break;
        }
        if (winner) break;
        // A view that handles the tap itself ends dispatch; no recogniser fires.
        if (chain->handleTap(chain->convertPointFrom(point, root.get()))) return true;
        if (chain == root) break;
    }
    if (!winner) return false;
    // Others further up fire too when either side allows it.
    std::vector<std::shared_ptr<TapGestureRecognizer>> together;
    // Starts at the winner's view, so other recognisers on that same view can join.
    for (auto v = chain; v; v = v->superview()) {
        for (const auto& r : v->gestureRecognizers()) {
            auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(r);
            if (!tap || tap == winner || !tap->isEnabled()) continue;
            auto mine = winner->delegate();
            auto theirs = tap->delegate();
            // Either delegate's yes allows it; unanswered counts as no.
            bool allowed = (mine && mine->shouldRecognizeSimultaneously(*winner, *tap).value_or(false)) ||
                           (theirs && theirs->shouldRecognizeSimultaneously(*tap, *winner).value_or(false));
            if (!allowed) continue;
            tap->setLocation(root, point);
            if (tap->delegateAccepts(point)) together.push_back(tap);
        }
        if (v == root) break;
    }
    winner->recognize(root, point);
    for (const auto& tap : together) tap->recognize(root, point);
    return true;
}

void TapGestureRecognizer::recognize(const std::shared_ptr<View>& root, Point point) {
    setLocation(root, point);
    // A tap reports Ended alone, with no Began.
    setState(GestureState::Ended);
}

bool PanGestureRecognizer::touchDown(const std::shared_ptr<View>& root, Point point) {
    setLocation(root, point);
    // The touch-down point becomes the translation origin, and velocity restarts at zero.
    start_ = point;
    velocity_ = Point{};
    if (!isEnabled() || !delegateAcceptsTouch(point)) {
        setState(GestureState::Failed);
        return false;
    }
    setState(GestureState::Possible);
    return true;
}

bool PanGestureRecognizer::mayBegin(Point point) {
    // The location is updated before the check, so beginsWith sees the first movement: down at
    // (10, 10), first moved to (14, 30), gives (4, 20).
    location_ = point;
    if (!isEnabled() || !beginsWith(translationInView(nullptr)) || !delegateAcceptsBegin()) {
        setState(GestureState::Failed);
        return false;
    }
    return true;
}

void PanGestureRecognizer::begin() {
    setState(GestureState::Began);
}

void PanGestureRecognizer::move(Point point) {
    location_ = point;
    setState(GestureState::Changed);
}

void PanGestureRecognizer::end(Point point, Point velocity) {
    location_ = point;
    velocity_ = velocity;
    setState(GestureState::Ended);
}

void PanGestureRecognizer::cancel() {
    velocity_ = Point{};
    setState(GestureState::Cancelled);
}

Point PanGestureRecognizer::translationInView(const View*) const {
    return Point{location_.x - start_.x, location_.y - start_.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View*) {
    // Moves the origin so the current translation reads as given: at location (50, 80),
    // setTranslation((0, 0)) puts start_ at (50, 80).
    start_ = Point{location_.x - translation.x, location_.y - translation.y};
}

Point PanGestureRecognizer::velocityInView(const View*) const {
    return velocity_;
}

bool PanGestureRecognizer::isMostlyHorizontal(Point movement) {
    // A diagonal like (3, 3) or no movement (0, 0) is neither horizontal nor vertical.
    return std::abs(movement.x) > std::abs(movement.y);
}

bool PanGestureRecognizer::isMostlyVertical(Point movement) {
    return std::abs(movement.y) > std::abs(movement.x);
}

bool PanGestureRecognizer::isMostlyDownward(Point movement) {
    return movement.y > 0 && isMostlyVertical(movement);
}

}  // namespace velotra::platform
