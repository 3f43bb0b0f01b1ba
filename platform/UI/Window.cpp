#include <velotra/platform/UI/Window.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ViewController.h>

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
    Services::application()->setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    setHidden(false);
}

bool Window::isKeyWindow() const {
    return Services::application()->keyWindow().get() == this;
}

void Window::setSafeAreaInsets(const EdgeInsets& insets) {
    safeAreaInsets_ = insets;
    setNeedsLayout();
}

bool Window::tap(Point point) {
    return GestureRecognizer::dispatchTap(shared_from_this(), point);
}

bool Window::beginPan(Point point) {
    if (auto ongoing = std::exchange(pan_, nullptr)) ongoing->cancel();
    auto root = shared_from_this();
    auto hit = hitTest(point);
    for (auto view = hit; view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(recognizer);
            if (!pan || !pan->isEnabled()) continue;
            if (!pan->begin(root, point)) continue;
            pan_ = pan;
            return true;
        }
        if (view.get() == this) break;
    }
    return false;
}

void Window::movePan(Point point) {
    if (auto pan = pan_) pan->move(point);
}

void Window::endPan(Point point, Point velocity) {
    if (auto pan = std::exchange(pan_, nullptr)) pan->end(point, velocity);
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
