/*
 * Shows one child controller as the page. The last child is the page, setViewControllers swaps it
 * for the first controller given, and the page's view is kept filling the pager's view on load and
 * on each layout.
 */
#include <velotra/platform/UI/PageViewController.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/View.h>

#include <algorithm>

namespace velotra::platform {

void PageViewController::loadView() {
    ViewController::loadView();
    auto pages = viewControllers();
    if (!pages.empty()) {
        auto childView = pages.front()->view();
        childView->setFrame(viewIfLoaded()->bounds());
        viewIfLoaded()->addSubview(childView);
    }
}

void PageViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    auto root = viewIfLoaded();
    if (!root) return;
    // Only page views that are direct subviews of the root are resized.
    for (const auto& page : viewControllers())
        if (auto pageView = page->viewIfLoaded(); pageView && pageView->superview() == root)
            pageView->setFrame(root->bounds());
}

std::vector<std::shared_ptr<ViewController>> PageViewController::viewControllers() const {
    if (children().empty()) return {};
    return {children().back()};
}

void PageViewController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                            NavigationDirection direction, bool animated,
                                            std::function<void(bool)> completion) {
    direction_ = direction;
    auto from = children().empty() ? nullptr : children().back();
    auto to = controllers.empty() ? nullptr : controllers.front();
    // Showing the page already shown skips all child changes, but the direction is still recorded
    // and the completion still posted.
    if (to != from) {
        if (to) {
            // The new page is added as a child before the transition and the old one removed after
            // it; an empty list leaves no page.
            if (to->parent().get() != this) {
                addChild(to);
                to->didMoveToParent(std::static_pointer_cast<ViewController>(shared_from_this()));
            }
        }
        transitionChildren(from, to, animated);
        if (from) {
            from->willMoveToParent(nullptr);
            from->removeFromParent();
        }
    }
    // The completion always gets true, on a later turn of the main run loop.
    if (completion) RunLoop::main().post([completion = std::move(completion)] { completion(true); });
}

}  // namespace velotra::platform
