/*
 * Tests for views: coordinate conversion through a scrolled parent, hit testing, window-move
 * notifications, superview ownership, deferred layout and pinned constraints, safe areas,
 * animation timing on a manual clock, and tree description. Each test builds its own small tree of
 * shared views, acts on it, then checks frames, counts or recorded events. The layout and
 * animation tests depend on the main run loop and the test clock to decide when queued work runs.
 */
#include <velotra/platform/UI/View.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <map>

using namespace velotra::platform;

namespace {

// A view that counts the window moves it hears.
class MoveCountingView : public View {
public:
    using View::View;
    int willMoves = 0;
    int didMoves = 0;
    // The window passed to willMoveToWindow, so a test can compare it with where the view actually
    // ends up.
    std::shared_ptr<Window> announced;
    // What window() returns once the move is done; it is null after the view leaves every window.
    std::shared_ptr<Window> seen;
    void willMoveToWindow(const std::shared_ptr<Window>& window) override {
        ++willMoves;
        announced = window;
    }
    void didMoveToWindow() override {
        ++didMoves;
        seen = window();
    }
};

class NoInteractionView : public View {
public:
    // Sets the flag directly instead of through setUserInteractionEnabled, the way a view type
    // that never takes touches would start out.
    explicit NoInteractionView(Rect frame) : View(frame) { userInteractionEnabled_ = false; }
};

}  // namespace

// One tree: window > scroller (bounds origin = content offset 0,100) > cell > badge.
TEST(ViewTest, ConversionsHonourScrolledBoundsAndHitTestFollowsTheRules) {
    auto window = std::make_shared<Window>(Rect::make(0, 0, 400, 800));
    auto scroller = std::make_shared<View>(Rect::make(0, 50, 400, 300));
    scroller->setBounds(Rect::make(0, 100, 400, 300));  // scrolled down by 100
    auto cell = std::make_shared<View>(Rect::make(0, 120, 400, 60));
    auto badge = std::make_shared<View>(Rect::make(10, 10, 20, 20));
    window->addSubview(scroller);
    scroller->addSubview(cell);
    cell->addSubview(badge);

    EXPECT_EQ(scroller->frame(), Rect::make(0, 50, 400, 300));  // a bounds origin leaves the frame alone
    // The cell's y of 120 sits in the scroller's scrolled bounds, so it lands at window y 50 +
    // (120 - 100) = 70.
    EXPECT_EQ(cell->convertPointTo({0, 0}, nullptr), (Point{0, 70}));
    EXPECT_EQ(badge->convertRectTo(badge->bounds(), window.get()), Rect::make(10, 80, 20, 20));
    EXPECT_EQ(badge->convertPointFrom({10, 80}, nullptr), (Point{0, 0}));
    EXPECT_EQ(window->convertPointTo({10, 80}, badge.get()), (Point{0, 0}));
    // Going up from cell to scroller, the cell's frame origin (0,120) is added: (5,5) becomes
    // (5,125).
    EXPECT_EQ(scroller->convertPointFrom({5, 5}, cell.get()), (Point{5, 125}));
    // A view in no window converts against the top of its own tree.
    auto loose = std::make_shared<View>(Rect::make(5, 5, 50, 50));
    auto inner = std::make_shared<View>(Rect::make(1, 2, 3, 4));
    loose->addSubview(inner);
    // With no window, nullptr means loose's own coordinates, so inner's origin reads as its frame
    // origin (1,2).
    EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (Point{1, 2}));
    // loose's frame origin (5,5) plus inner's (1,2) gives (6,7), and the window sits at the
    // origin.
    EXPECT_EQ(inner->convertPointTo({0, 0}, window.get()), (Point{6, 7}));  // trees meet on the screen

    // Hit test: the badge sits at window (10..30, 80..100). Windows start hidden.
    EXPECT_EQ(window->hitTest({15, 85}), nullptr);
    window->setHidden(false);
    EXPECT_EQ(window->hitTest({15, 85}), badge);
    EXPECT_EQ(window->hitTest({100, 85}), cell);
    // The badge spans x 10 to 30 in the window, so x = 30 misses it and falls through to the cell.
    EXPECT_EQ(window->hitTest({30, 85}), cell);  // the far edge is outside: min <= p < max

    struct Case {
        const char* name;
        std::function<void(View&)> change;
        bool badgeHit;
    };
    const Case cases[] = {
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"alpha 0.01", [](View& v) { v.setAlpha(0.01); }, false},
        {"alpha 0.02", [](View& v) { v.setAlpha(0.02); }, true},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
        {"zero size", [](View& v) { v.setFrame(Rect::make(10, 10, 0, 0)); }, false},
    };
    // Each case puts a fresh probe where the badge was and removes the badge, so only the probe's
    // changed state decides whether the point (10,80), the probe's corner, hits it.
    for (const auto& c : cases) {
        auto probe = std::make_shared<View>(Rect::make(10, 10, 20, 20));
        cell->addSubview(probe);
        badge->removeFromSuperview();
        c.change(*probe);
        auto hit = window->hitTest({10, 80});
        EXPECT_EQ(hit == probe, c.badgeHit) << c.name;
        // A probe that is not hit must let the touch fall to its parent cell and to no other view.
        if (!c.badgeHit) {
            EXPECT_EQ(hit, cell) << c.name;
        }
        probe->removeFromSuperview();
    }

    // The front-most of overlapping siblings wins; one with interaction off
    // (as labels and image views have it) lets the touch fall to its parent.
    auto back = std::make_shared<View>(Rect::make(0, 0, 50, 50));
    auto front = std::make_shared<View>(Rect::make(0, 0, 50, 50));
    cell->addSubview(back);
    cell->addSubview(front);
    // front was added after back, so it is later in the subview order and checked first.
    EXPECT_EQ(window->hitTest({1, 71}), front);
    cell->bringSubviewToFront(back);
    EXPECT_EQ(window->hitTest({1, 71}), back);
    auto label = std::make_shared<NoInteractionView>(Rect::make(0, 0, 50, 50));
    cell->addSubview(label);
    // The label lies on top but has interaction off, so the search passes it and reaches back.
    EXPECT_EQ(window->hitTest({1, 71}), back);
    // A subview outside its parent's bounds is not reached through the parent.
    auto outside = std::make_shared<View>(Rect::make(0, 70, 20, 20));
    cell->addSubview(outside);
    // Window y 141 is cell y 71, past the cell's height of 60, so the cell is never asked. In the
    // scroller it is bounds y 141 - 50 + 100 = 191, inside the scroller but outside the cell's 120
    // to 180, so the scroller wins.
    EXPECT_EQ(window->hitTest({1, 141}), scroller);
}

TEST(ViewTest, WindowMovesReachTheWholeSubtreeOncePerChange) {
    auto window = std::make_shared<Window>(Rect::make(0, 0, 100, 100));
    auto other = std::make_shared<Window>(Rect::make(0, 0, 100, 100));
    auto root = std::make_shared<MoveCountingView>();
    auto child = std::make_shared<MoveCountingView>();
    auto grandchild = std::make_shared<MoveCountingView>();
    root->addSubview(child);
    child->addSubview(grandchild);
    // Joining a parent that has no window leaves both sides windowless, so nothing is announced.
    EXPECT_EQ(grandchild->willMoves, 0);  // no window on either side

    auto counts = [&] {
        return std::vector<int>{root->willMoves, root->didMoves, child->willMoves, child->didMoves,
                                grandchild->willMoves, grandchild->didMoves};
    };
    window->addSubview(root);
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(grandchild->announced, window);
    EXPECT_EQ(grandchild->seen, window);

    // Reordering or moving within the same window changes nothing.
    auto sibling = std::make_shared<View>();
    window->addSubview(sibling);
    window->insertSubviewBelow(root, sibling);
    window->insertSubviewAbove(root, sibling);
    // Moving root under a sibling in the same window keeps its window the same, so the counts
    // hold.
    sibling->addSubview(root);
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 1, 1}));

    // Going straight from one window to another is one move, not a leave followed by an arrival.
    other->addSubview(root);  // one change: window to other
    EXPECT_EQ(counts(), (std::vector<int>{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(grandchild->seen, other);

    root->removeFromSuperview();  // the whole subtree leaves the window
    EXPECT_EQ(counts(), (std::vector<int>{3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(grandchild->announced, nullptr);
    EXPECT_EQ(grandchild->seen, nullptr);
    EXPECT_EQ(child->window(), nullptr);
}

TEST(ViewTest, TheTreeAboveKeepsNothingAlive) {
    std::weak_ptr<View> weakParent;
    auto child = std::make_shared<View>();
    {
        auto parent = std::make_shared<View>();
        weakParent = parent;
        parent->addSubview(child);
        // superview() returns the parent while something else keeps it alive; the child's link up
        // does not keep the parent alive.
        EXPECT_EQ(child->superview(), parent);
    }
    EXPECT_TRUE(weakParent.expired());
    EXPECT_EQ(child->superview(), nullptr);

    // Adding a view to its own descendant is refused rather than making a cycle.
    auto grandchild = std::make_shared<View>();
    child->addSubview(grandchild);
    // grandchild is already under child, so this request is ignored and both views stay as they
    // were.
    grandchild->addSubview(child);
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(grandchild->subviews().size(), 0u);
}

namespace {
class LayoutRecordingView : public View {
public:
    using View::View;
    int passes = 0;
    void layoutSubviews() override { ++passes; }
};
class LayoutRecordingController : public ViewController {
public:
    std::vector<std::string> events;
    void loadView() override { setView(std::make_shared<LayoutRecordingView>()); }
    void viewWillLayoutSubviews() override { events.push_back("will"); }
    void viewDidLayoutSubviews() override { events.push_back("did"); }
};
}  // namespace

TEST(ViewTest, LayoutRunsOnTheNextTurnInAWindowAndPinnedViewsFollowTheirContainer) {
    auto window = std::make_shared<Window>(Rect::make(0, 0, 300, 600));
    auto controller = std::make_shared<LayoutRecordingController>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    // Layout is queued, so the run loop must run before the root view takes the window's size and
    // lays out once.
    RunLoop::main().runUntilIdle();
    auto view = std::static_pointer_cast<LayoutRecordingView>(controller->view());
    EXPECT_EQ(view->frame(), Rect::make(0, 0, 300, 600));
    EXPECT_EQ(view->passes, 1);
    EXPECT_EQ(controller->events, (std::vector<std::string>{"will", "did"}));

    view->setNeedsLayout();
    view->setNeedsLayout();
    // Two requests before the loop turns are merged into one pass.
    EXPECT_EQ(view->passes, 1);  // not inside the call
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->passes, 2);  // once for both requests

    auto card = std::make_shared<View>();
    view->addSubview(card);
    auto constraints = LayoutConstraint::pinEdges(card, view, EdgeInsets{10, 20, 30, 40});
    ASSERT_EQ(constraints.size(), 4u);
    EXPECT_EQ(constraints[2]->firstAttribute(), LayoutAttribute::Width);
    // Insets read top 10, left 20, bottom 30, right 40; the width constant is -(20 + 40), and the
    // height constant below is -(10 + 30).
    EXPECT_EQ(constraints[2]->constant(), -60);
    EXPECT_EQ(constraints[3]->constant(), -40);
    // x = 20, y = 10, width 300 - 60 = 240, height 600 - 40 = 560.
    EXPECT_EQ(card->frame(), Rect::make(20, 10, 240, 560));
    view->setFrame(Rect::make(0, 0, 200, 100));
    // The pinned frame follows setFrame right away, without a run-loop turn: 200 - 60 = 140 wide
    // and 100 - 40 = 60 high.
    EXPECT_EQ(card->frame(), Rect::make(20, 10, 140, 60));
    // Safe area: the window's insets where they overlap the view.
    window->setSafeAreaInsets(EdgeInsets{47, 0, 34, 0});
    // The card's top is at window y 10, so the 47-point top inset covers 37 of it. Its bottom at y
    // 70 never reaches the bottom inset, which starts at 566.
    EXPECT_EQ(card->safeAreaInsets(), (EdgeInsets{37, 0, 0, 0}));
}

TEST(ViewTest, AnimateAppliesAtOnceAndCompletesAfterTheDurationOnTheClock) {
    velotra::testing::installManualClock();
    auto view = std::make_shared<View>(Rect::make(0, 0, 10, 10));
    std::vector<std::string> events;
    std::optional<double> durationInside;
    View::animate(
        0.5,
        [&] {
            durationInside = View::currentAnimationDuration();
            view->setAlpha(0);
        },
        [&](bool finished) { events.push_back(finished ? "finished" : "stopped"); });
    // The change inside the block is applied when animate is called, before any time passes.
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(durationInside, 0.5);
    // The duration can be read only while the animation block runs.
    EXPECT_EQ(View::currentAnimationDuration(), std::nullopt);
    velotra::testing::advanceSeconds(0.49);
    EXPECT_TRUE(events.empty());
    velotra::testing::advanceSeconds(0.01);
    // The completion runs once the clock reaches 0.5, not earlier, and gets finished = true.
    EXPECT_EQ(events, (std::vector<std::string>{"finished"}));

    // The two times add up to 0.5, so the completion must wait until the clock passes 0.5 and not
    // fire at 0.4.
    View::animate(0.3, 0.2, AnimationOptions::CurveLinear, [] {}, [&](bool) { events.push_back("delayed"); });
    velotra::testing::advanceSeconds(0.4);
    EXPECT_EQ(events.size(), 1u);
    velotra::testing::advanceSeconds(0.1);
    EXPECT_EQ(events.back(), "delayed");
}

TEST(ViewTest, DescriptionShowsTheSubtreeIndented) {
    auto root = std::make_shared<View>(Rect::make(0, 0, 100, 50));
    auto child = std::make_shared<View>(Rect::make(1, 2, 3, 4));
    child->setHidden(true);
    child->setTag(7);
    root->addSubview(child);
    // Each line gives the frame as (x y; w h), adds flags such as hidden and tag only where they
    // apply, and indents two spaces for each level below the root.
    EXPECT_EQ(root->description(), "View frame=(0 0; 100 50)\n  View frame=(1 2; 3 4) hidden tag=7\n");
    EXPECT_EQ(root->viewWithTag(7), child);
    EXPECT_EQ(root->viewWithTag(8), nullptr);
}
