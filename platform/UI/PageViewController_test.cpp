/*
 * Tests the pager with pages that log their appearance callbacks into a shared list. One test
 * swaps pages and checks callback order, parentage, frames, the recorded direction and when the
 * completion runs. The other shrinks the pager and checks that the page follows it.
 */
#include <velotra/platform/UI/PageViewController.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velotra::platform;

namespace {

using Log = std::vector<std::string>;

// A controller that records each appearance callback, prefixed by its name, in the shared log.
class Page : public ViewController {
public:
    Page(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

private:
    std::string name_;
    std::shared_ptr<Log> log_;
};

}  // namespace

TEST(PageViewControllerTest, ShowsOnePageAtATimeWithAppearanceCallbacksAndDirection) {
    auto log = std::make_shared<Log>();
    auto first = std::make_shared<Page>("first", log);
    auto second = std::make_shared<Page>("second", log);
    auto pager = std::make_shared<PageViewController>(PageViewController::TransitionStyle::Scroll,
                                                      PageViewController::NavigationOrientation::Horizontal);
    // The page is set before the pager is in a window, so its view is added when the pager's view
    // loads.
    pager->setViewControllers({first}, PageViewController::NavigationDirection::Forward, false);
    auto window = std::make_shared<Window>(Rect::make(0, 0, 320, 480));
    window->setRootViewController(pager);
    window->makeKeyAndVisible();
    // Runs pending main run-loop work before the log is checked.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(*log, (Log{"first.willAppear", "first.didAppear"}));
    EXPECT_EQ(first->view()->superview(), pager->view());

    log->clear();
    bool finished = false;
    pager->setViewControllers({second}, PageViewController::NavigationDirection::Reverse, true,
                              [&](bool done) { finished = done; });
    // The completion is posted to the run loop, so it has not run when setViewControllers returns.
    EXPECT_FALSE(finished);  // completes on a later turn
    // Both will-callbacks come before both did-callbacks, with the outgoing page first in each
    // pair.
    EXPECT_EQ(*log, (Log{"first.willDisappear", "second.willAppear", "first.didDisappear", "second.didAppear"}));
    EXPECT_EQ(pager->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{second}));
    EXPECT_EQ(pager->lastDirection(), PageViewController::NavigationDirection::Reverse);
    EXPECT_EQ(second->view()->superview(), pager->view());
    // The new page's view fills the pager's bounds.
    EXPECT_EQ(second->view()->frame(), pager->view()->bounds());
    // The old page has left both the view tree and the child list.
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(first->parent(), nullptr);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(finished);

    // Setting the page shown again changes nothing.
    log->clear();
    pager->setViewControllers({second}, PageViewController::NavigationDirection::Forward, false);
    EXPECT_TRUE(log->empty());
}

// The pager is laid out smaller than the screen it was made for (under a
// header and over a tab bar): the page shown follows its bounds, so nothing
// of the page lies below the visible area.
TEST(PageViewControllerTest, ThePageShownFollowsThePagersSize) {
    auto page = std::make_shared<ViewController>();
    auto pager = std::make_shared<PageViewController>(PageViewController::TransitionStyle::Scroll,
                                                      PageViewController::NavigationOrientation::Horizontal);
    pager->setViewControllers({page}, PageViewController::NavigationDirection::Forward, false);
    auto window = std::make_shared<Window>(Rect::make(0, 0, 320, 480));
    window->setRootViewController(pager);
    window->makeKeyAndVisible();
    RunLoop::main().runUntilIdle();
    // Moves the pager down 90 points and shrinks it to 340 high inside the 480-high window.
    pager->view()->setFrame(Rect::make(0, 90, 320, 340));
    // The layout pass resizes the page to the pager's bounds, which start at 0,0 whatever the
    // pager's frame origin, so the 90-point offset does not appear in the page's frame.
    window->layoutIfNeeded();
    EXPECT_EQ(page->view()->frame(), Rect::make(0, 0, 320, 340));
}
