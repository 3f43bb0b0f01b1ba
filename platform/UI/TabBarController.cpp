/*
 * Keeps the tabs as this controller's children, and selected_ indexes into children(). Only the
 * selected child's view is put into this view, and only that child is returned for appearance
 * calls. setViewControllers transitions the old selection out, drops children missing from the new
 * list, adopts new ones, reorders to the given order, then transitions in the first tab. Selection
 * changes go through setSelectedIndex, which transitions from the old child to the new one.
 */
#include <velotra/platform/UI/TabBarController.h>

#include <velotra/platform/UI/View.h>

#include <algorithm>

namespace velotra::platform {

void TabBarController::loadView() {
    ViewController::loadView();
    if (auto selected = selectedViewController()) {
        auto childView = selected->view();
        childView->setFrame(viewIfLoaded()->bounds());
        viewIfLoaded()->addSubview(childView);
    }
}

void TabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers) {
    auto from = selectedViewController();
    auto to = controllers.empty() ? nullptr : controllers.front();
    // The outgoing tab is transitioned out first, while it is still a child.
    if (from != to) transitionChildren(from, nullptr, false);
    for (const auto& c : children())
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->willMoveToParent(nullptr);
            c->removeFromParent();
        }
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    for (const auto& c : controllers) {
        // This is decided before addChild, because afterwards the parent is already this and
        // didMoveToParent would never fire for new tabs. Null entries count as not added.
        bool added = c && c->parent().get() != this;
        addChild(c);
        if (added) c->didMoveToParent(self);
    }
    reorderChildren(controllers);
    // Selection returns to the first tab. With an empty list, index 0 is past the end, so
    // selectedViewController gives null.
    selected_ = 0;
    if (from != to) transitionChildren(nullptr, to, false);
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    return selected_ < children().size() ? children()[selected_] : nullptr;
}

void TabBarController::setSelectedIndex(std::size_t index) {
    // An out-of-range or unchanged index does nothing, so no transition runs.
    if (index >= children().size() || index == selected_) return;
    auto from = selectedViewController();
    selected_ = index;
    transitionChildren(from, selectedViewController(), false);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto it = std::find(children().begin(), children().end(), controller);
    // A controller that is not one of the tabs is ignored.
    if (it != children().end()) setSelectedIndex(static_cast<std::size_t>(it - children().begin()));
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
    if (auto selected = selectedViewController()) return {selected};
    return {};
}

}  // namespace velotra::platform
