#include <velotra/platform/UI/NavigationController.h>

#include <velotra/platform/UI/View.h>

#include <algorithm>

namespace velotra::platform {

std::shared_ptr<NavigationController> NavigationController::make(const std::shared_ptr<ViewController>& root) {
    auto nav = std::make_shared<NavigationController>();
    if (root) nav->setViewControllers({root}, false);
    return nav;
}

void NavigationController::loadView() {
    ViewController::loadView();
    if (auto top = topViewController()) {
        auto childView = top->view();
        childView->setFrame(viewIfLoaded()->bounds());
        viewIfLoaded()->addSubview(childView);
    }
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    if (auto top = topViewController()) return {top};
    return {};
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    if (!controller || controller->parent().get() == this) return;
    auto from = topViewController();
    addChild(controller);
    transitionChildren(from, controller, animated);
    controller->didMoveToParent(std::static_pointer_cast<ViewController>(shared_from_this()));
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (children().size() < 2) return nullptr;
    auto from = topViewController();
    auto to = children()[children().size() - 2];
    from->willMoveToParent(nullptr);
    transitionChildren(from, to, animated);
    from->removeFromParent();
    return from;
}

void NavigationController::popToRootViewController(bool animated) {
    while (children().size() > 1) popViewController(animated && children().size() == 2);
}

void NavigationController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                              bool animated) {
    auto from = topViewController();
    auto old = children();
    std::shared_ptr<ViewController> to = controllers.empty() ? nullptr : controllers.back();
    if (to != from) transitionChildren(from, nullptr, animated);
    for (const auto& c : old)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->willMoveToParent(nullptr);
            c->removeFromParent();
        }
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    for (const auto& c : controllers) {
        bool added = c && c->parent().get() != this;
        addChild(c);
        if (added) c->didMoveToParent(self);
    }
    reorderChildren(controllers);
    if (to != from) transitionChildren(nullptr, to, animated);
}

}  // namespace velotra::platform
