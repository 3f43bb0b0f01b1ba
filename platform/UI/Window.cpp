#include <velotra/platform/UI/Window.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ViewController.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velotra::platform {

namespace {
Rect screenBounds() {
    ScreenFacts screen = Services::device()->mainScreen();
    return Rect::make(0, 0, screen.width, screen.height);
}
}  // namespace

Window::Window() : Window(screenBounds()) {}

Window::Window(Rect frame) : View(frame) {
    isWindow_ = true;
    setHidden(true);
}

Window::~Window() = default;

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    if (controller == rootViewController_) return;
    auto old = rootViewController_;
    rootViewController_ = controller;
    if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
    if (controller) {
        auto view = controller->view();
        view->setFrame(bounds());
        addSubview(view);
    }
}

void Window::makeKeyAndVisible() {
    Application::shared()->setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    setHidden(false);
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
        if (together && pan->mayBegin(point)) pans_.push_back(pan);
    }
    auto pans = pans_;
    for (const auto& pan : pans) pan->begin();
}

bool Window::movePan(Point point) {
    if (!finite(point)) return !pans_.empty();
    if (!panCandidates_.empty()) {
        if (point != panStart_) recognizePan(point);
        return !pans_.empty();
    }
    auto pans = pans_;
    for (const auto& pan : pans) pan->move(point);
    return !pans_.empty();
}

void Window::endPan(Point point, Point velocity) {
    if (!finite(point) || !finite(velocity)) return;
    if (!panCandidates_.empty() && point != panStart_) recognizePan(point);
    panCandidates_.clear();
    auto pans = std::exchange(pans_, {});
    for (const auto& pan : pans) pan->end(point, velocity);
}

void Window::layoutSubviews() {
    if (!rootViewController_ || !rootViewController_->isViewLoaded()) return;
    auto view = rootViewController_->view();
    if (view->superview().get() == this) view->setFrame(bounds());
    rootViewController_->followWindowSize(*this);
}

void Window::scheduleLayout() {
    if (layoutScheduled_) return;
    layoutScheduled_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<Window>(weak.lock());
        if (!self) return;
        self->layoutScheduled_ = false;
        self->layoutIfNeeded();
    });
}

void Window::visibilityChanged() {
    if (rootViewController_) rootViewController_->windowVisibilityChanged(!isHidden());
}

}  // namespace velotra::platform
