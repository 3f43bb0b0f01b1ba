/*
 * Keeps the window stack and routes touches into a window's tree. A process-wide list of weak
 * pointers records shown windows back to front; showing, hiding, makeKeyAndVisible and destruction
 * keep it current, and shownWindows reads it for the visibility rule. A pan runs beginPan, then
 * movePan calls, then endPan. The first movement away from the start picks the recognisers from
 * the candidates gathered at touch-down, and later steps go only to them. Layout requests are
 * folded into one pass on the next main run-loop turn.
 */
#include <velotra/platform/UI/Window.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Visibility.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velotra::platform {

namespace {
// The shown windows, back to front (main thread only).
std::vector<std::weak_ptr<Window>>& shownOrder() {
    // Never deleted, so windows destroyed during static teardown can still remove themselves.
    static auto* order = new std::vector<std::weak_ptr<Window>>();  // lives for the process
    return *order;
}

void leaveShownOrder(const Window* window) {
    auto& order = shownOrder();
    // Drops expired entries as well as this window. In the destructor the window's own weak
    // pointer has already expired, so it goes either way.
    order.erase(std::remove_if(order.begin(), order.end(),
                               [window](const std::weak_ptr<Window>& w) {
                                   auto held = w.lock();
                                   return !held || held.get() == window;
                               }),
                order.end());
}

Rect screenBounds() {
    ScreenFacts screen = Services::device()->mainScreen();
    return Rect::make(0, 0, screen.width, screen.height);
}
}  // namespace

// A window made without a frame fills the main screen.
Window::Window() : Window(screenBounds()) {}

Window::Window(Rect frame) : View(frame) {
    isWindow_ = true;
    // Starts hidden, so a new window is off the shown order until shown.
    setHidden(true);
}

Window::~Window() { leaveShownOrder(this); }

std::vector<std::shared_ptr<Window>> shownWindows() {
    std::vector<std::shared_ptr<Window>> windows;
    // Skips expired and hidden entries. The last element is the one drawn in front.
    for (const auto& weak : shownOrder())
        if (auto window = weak.lock(); window && !window->isHidden()) windows.push_back(std::move(window));
    return windows;
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    // Setting the same controller again does nothing, so its view is not re-added or re-framed.
    if (controller == rootViewController_) return;
    auto old = rootViewController_;
    rootViewController_ = controller;
    // The old view is removed only when it is loaded and still a direct child of this window, so a
    // view already moved elsewhere stays where it is.
    if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
    if (controller) {
        auto view = controller->view();
        view->setFrame(bounds());
        addSubview(view);
    }
}

void Window::makeKeyAndVisible() {
    // The key window is set before showing. It does not decide drawing order; the shown order
    // alone does.
    Application::shared()->setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    if (isHidden()) {
        setHidden(false);  // comes in front as it is shown
        return;
    }
    // An already shown window does not pass through setHidden, so it is moved to the front here by
    // hand.
    leaveShownOrder(this);
    shownOrder().push_back(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isKeyWindow() const {
    return Application::shared()->keyWindow().get() == this;
}

void Window::setSafeAreaInsets(const EdgeInsets& insets) {
    safeAreaInsets_ = insets;
    setNeedsLayout();
}

bool Window::tap(Point point) {
    return GestureRecognizer::dispatchTap(shared_from_this(), point);
}

bool Window::beginPan(Point point) {
    // pans_ is emptied before cancelling, so callbacks run while no pan is in progress.
    auto ongoing = std::exchange(pans_, {});
    for (const auto& pan : ongoing) pan->cancel();
    panCandidates_.clear();
    panStart_ = point;
    auto root = shared_from_this();
    // The chain is fixed when the touch goes down: what the recognisers do as
    // they begin cannot change who is asked.
    for (auto view = hitTest(point); view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(recognizer);
            if (pan && pan->isEnabled() && pan->touchDown(root, point)) panCandidates_.push_back(pan);
        }
        // The walk stops at this window.
        if (view.get() == this) break;
    }
    return !panCandidates_.empty();
}

namespace {
// A point with a coordinate that is not a number places nothing: it is
// refused, as a tap at such a point hits nothing.
bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
}  // namespace

void Window::recognizePan(Point point) {
    // Moving the candidates out empties panCandidates_. Later moves then go straight to pans_, and
    // a pan nobody took stays empty.
    auto candidates = std::exchange(panCandidates_, {});
    std::size_t taker = 0;
    while (taker < candidates.size() && !candidates[taker]->mayBegin(point)) ++taker;
    if (taker == candidates.size()) return;
    const auto& first = candidates[taker];
    pans_.push_back(first);
    // Every other one from there up that may recognise together with the taker.
    for (std::size_t i = taker + 1; i < candidates.size(); ++i) {
        const auto& pan = candidates[i];
        auto mine = first->delegate();
        auto theirs = pan->delegate();
        const bool together = (mine && mine->shouldRecognizeSimultaneously(*first, *pan).value_or(false)) ||
                              (theirs && theirs->shouldRecognizeSimultaneously(*pan, *first).value_or(false));
        // A partner joins only if the taker's delegate or its own allows it, and its own rule lets
        // it begin.
        if (together && pan->mayBegin(point)) pans_.push_back(pan);
    }
    // The loop runs over a copy, so a begin callback that starts or ends a pan cannot invalidate
    // it.
    auto pans = pans_;
    for (const auto& pan : pans) pan->begin();
}

bool Window::movePan(Point point) {
    if (!finite(point)) return !pans_.empty();
    if (!panCandidates_.empty()) {
        // A move back onto the start point leaves the candidates waiting for a real first
        // movement.
        if (point != panStart_) recognizePan(point);
        return !pans_.empty();
    }
    auto pans = pans_;
    for (const auto& pan : pans) pan->move(point);
    return !pans_.empty();
}

void Window::endPan(Point point, Point velocity) {
    if (!finite(point) || !finite(velocity)) return;
    // A touch that moved straight to its lift is recognised here first. One that lifts where it
    // went down never is, so nothing ends.
    if (!panCandidates_.empty() && point != panStart_) recognizePan(point);
    panCandidates_.clear();
    auto pans = std::exchange(pans_, {});
    for (const auto& pan : pans) pan->end(point, velocity);
}

void Window::layoutSubviews() {
    if (!rootViewController_ || !rootViewController_->isViewLoaded()) return;
    auto view = rootViewController_->view();
    // The root view is resized only while it still sits directly in this window.
    if (view->superview().get() == this) view->setFrame(bounds());
    rootViewController_->followWindowSize(*this);
}

void Window::scheduleLayout() {
    // Many requests in one turn give one pass.
    if (layoutScheduled_) return;
    layoutScheduled_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    // Capturing a weak pointer keeps a released window from being held alive until the turn.
    RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<Window>(weak.lock());
        if (!self) return;
        // The flag is cleared before layout, so a layout that needs another pass can schedule it.
        self->layoutScheduled_ = false;
        self->layoutIfNeeded();
    });
}

void Window::visibilityChanged() {
    leaveShownOrder(this);
    if (!isHidden())
        if (auto self = std::static_pointer_cast<Window>(weak_from_this().lock())) shownOrder().push_back(self);
    if (rootViewController_) rootViewController_->windowVisibilityChanged(!isHidden());
}

}  // namespace velotra::platform
