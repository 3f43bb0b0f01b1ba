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
    auto root = shared_from_this();
    // The chain is fixed when the touch goes down: what the recognisers do as
    // they begin cannot change who is asked.
    std::vector<std::shared_ptr<View>> chain;
    for (auto view = hitTest(point); view; view = view->superview()) {
        chain.push_back(view);
        if (view.get() == this) break;
    }
    std::vector<std::shared_ptr<PanGestureRecognizer>> asked;
    std::shared_ptr<PanGestureRecognizer> taker;
    std::size_t takerLevel = 0;
    for (std::size_t level = 0; level < chain.size() && !taker; ++level) {
        auto recognizers = chain[level]->gestureRecognizers();
        for (const auto& recognizer : recognizers) {
            auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(recognizer);
            if (!pan || !pan->isEnabled()) continue;
            asked.push_back(pan);
            if (!pan->begin(root, point)) continue;
            taker = pan;
            takerLevel = level;
            break;
        }
    }
    if (!taker) return false;
    pans_.push_back(taker);
    // Every other pan recogniser from there up that may recognise together with the taker.
    for (std::size_t level = takerLevel; level < chain.size(); ++level) {
        auto recognizers = chain[level]->gestureRecognizers();
        for (const auto& recognizer : recognizers) {
            auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(recognizer);
            if (!pan || !pan->isEnabled() || std::find(asked.begin(), asked.end(), pan) != asked.end()) continue;
            asked.push_back(pan);
            auto mine = taker->delegate();
            auto theirs = pan->delegate();
            const bool together = (mine && mine->shouldRecognizeSimultaneously(*taker, *pan).value_or(false)) ||
                                  (theirs && theirs->shouldRecognizeSimultaneously(*pan, *taker).value_or(false));
            if (together && pan->begin(root, point)) pans_.push_back(pan);
        }
    }
    return true;
}

namespace {
// A point with a coordinate that is not a number places nothing: it is
// refused, as a tap at such a point hits nothing.
bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
}  // namespace

void Window::movePan(Point point) {
    if (!finite(point)) return;
    auto pans = pans_;
    for (const auto& pan : pans) pan->move(point);
}

void Window::endPan(Point point, Point velocity) {
    if (!finite(point) || !finite(velocity)) return;
    auto pans = std::exchange(pans_, {});
    for (const auto& pan : pans) pan->end(point, velocity);
}

void Window::layoutSubviews() {
    if (rootViewController_ && rootViewController_->isViewLoaded()) {
        auto view = rootViewController_->view();
        if (view->superview().get() == this) view->setFrame(bounds());
    }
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
