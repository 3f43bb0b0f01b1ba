#include <velotra/platform/UI/ScrollView.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace velotra::platform;

namespace {

std::string text(Point p) {
    return "(" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + ")";
}

// Records every message with the offset it saw; may move the resting target.
class ScrollRecorder : public ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    std::optional<Point> retarget;
    void scrollViewDidScroll(ScrollView& s) override { calls.push_back("scroll" + text(s.contentOffset())); }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBegin"); }
    void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& target) override {
        calls.push_back("willEnd v" + text(velocity) + " target" + text(target));
        if (retarget) target = *retarget;
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        calls.push_back(decelerate ? "didEnd decelerating" : "didEnd");
    }
    void scrollViewDidEndDecelerating(ScrollView& s) override { calls.push_back("rest" + text(s.contentOffset())); }
};

// A scroll view in a window, dragged through the window's pans.
struct Scroller {
    velotra::testing::ScreenHarness screen;
    std::shared_ptr<ScrollView> view = std::make_shared<ScrollView>(Rect::make(0, 20, 100, 200));
    std::shared_ptr<ScrollRecorder> recorder = std::make_shared<ScrollRecorder>();
    Scroller() {
        view->setContentSize({100, 1000});
        view->setDelegate(recorder);
        screen.window->addSubview(view);
    }
    bool drag(const std::vector<Point>& offsets) { return screen.dragContent(view, offsets); }
    void endDrag(Point velocity = {}) { screen.endDrag(velocity); }
};

}  // namespace

TEST(ScrollViewTest, OffsetIsTheBoundsOriginAndDidScrollFiresOnlyOnChange) {
    Scroller s;
    s.view->setContentOffset({0, 50});
    s.view->setContentOffset({0, 50});
    s.view->setBounds(Rect::make(0, 50, 100, 200));  // same origin: no scroll
    s.view->setBounds(Rect::make(0, 80, 100, 200));  // a new origin is a scroll
    s.view->setContentOffset({0, 90}, true);
    EXPECT_EQ(s.view->bounds().origin, (Point{0, 90}));
    EXPECT_EQ(s.view->frame(), Rect::make(0, 20, 100, 200));
    EXPECT_EQ(s.recorder->calls, (std::vector<std::string>{"scroll(0,50)", "scroll(0,80)", "scroll(0,90)"}));
}

TEST(ScrollViewTest, DragReportsInOrderAndTheDelegateMayMoveTheTarget) {
    Scroller s;
    ASSERT_TRUE(s.drag({{0, 10}, {0, 40}}));
    EXPECT_TRUE(s.view->isDragging());
    s.recorder->retarget = Point{0, 300};
    // The touch lifts moving up at 100/s: the content moves on down at 100/s and
    // carries 100 / 1000 * 0.998 / 0.002 = 49.9 further (rounded).
    s.endDrag({0, -100});
    EXPECT_FALSE(s.view->isDragging());
    EXPECT_EQ(s.view->contentOffset(), (Point{0, 300}));
    EXPECT_EQ(s.recorder->calls,
              (std::vector<std::string>{"willBegin", "scroll(0,10)", "scroll(0,40)", "willEnd v(0,100) target(0,90)",
                                        "didEnd decelerating", "scroll(0,300)", "rest(0,300)"}));

    // Released at rest where it is: nothing decelerates.
    s.recorder->calls.clear();
    s.recorder->retarget.reset();
    s.drag({{0, 310}});
    s.endDrag();
    EXPECT_EQ(s.recorder->calls,
              (std::vector<std::string>{"willBegin", "scroll(0,310)", "willEnd v(0,0) target(0,310)", "didEnd"}));
}

// Where a release comes to rest: content 100x1000 in a 100x200 view (pages of
// 200). Velocities are the touch's, as the window delivers them: a flick up
// (negative) carries the content on down, towards larger offsets.
TEST(ScrollViewTest, ReleaseTargetsStayInsideTheContentAndSnapToPages) {
    struct Case {
        const char* name;
        bool paging;
        bool bounces;
        double from;  // offset when the drag begins
        double dragTo;
        double touchVelocity;
        double pulledTo;  // offset while dragged
        double rest;
    };
    const Case cases[] = {
        {"pulled past the top springs back", false, true, 0, -50, 0, -50, 0},
        {"pulled past the bottom springs back", false, true, 0, 900, 0, 900, 800},
        {"no bounce stops the pull at the edge", false, false, 0, -50, 0, 0, 0},
        {"a flick up carries the content on", false, true, 0, 100, -1000, 100, 599},
        {"a flick back down carries it back", false, true, 599, 499, 1000, 499, 0},
        {"a flick up stops at the end", false, true, 0, 700, -5000, 700, 800},
        {"a flick down stops at the top", false, true, 300, 250, 5000, 250, 0},
        {"paging: at rest to the nearest page", true, true, 0, 250, 0, 250, 200},
        {"paging: a short flick on goes one page on", true, true, 0, 30, -100, 30, 200},
        {"paging: a long flick on still one page", true, true, 0, 30, -5000, 30, 200},
        {"paging: a flick back", true, true, 200, 170, 100, 170, 0},
        {"paging: a flick back past the first page", true, true, 0, -30, 100, -30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scroller s;
        s.view->setPagingEnabled(c.paging);
        s.view->setBounces(c.bounces);
        s.view->setContentOffset({0, c.from});
        s.drag({{0, c.dragTo}});
        EXPECT_EQ(s.view->contentOffset().y, c.pulledTo);
        s.endDrag({0, c.touchVelocity});
        EXPECT_EQ(s.view->contentOffset(), (Point{0, c.rest}));
    }
}

TEST(ScrollViewTest, TrackingModeHoldsDefaultTimersOnlyWhileDragging) {
    Scroller s;  // on the manual clock
    int defaultTicks = 0, commonTicks = 0;
    RunLoop::main().scheduleTimer(seconds(0.1), true, TimerMode::Default, [&] { ++defaultTicks; });
    RunLoop::main().scheduleTimer(seconds(0.1), true, TimerMode::Common, [&] { ++commonTicks; });

    s.drag({{0, 30}});
    EXPECT_TRUE(RunLoop::main().isTracking());
    velotra::testing::advanceSeconds(0.35);
    EXPECT_EQ(defaultTicks, 0);
    EXPECT_EQ(commonTicks, 3);

    s.endDrag({0, 0});
    EXPECT_FALSE(RunLoop::main().isTracking());
    velotra::testing::advanceSeconds(0.1);
    EXPECT_GE(defaultTicks, 1);
}

TEST(ScrollViewTest, PanRecogniserDragsEvenFromAnotherViewAndCanBeSwitchedOff) {
    Scroller s;
    auto& window = *s.screen.window;
    auto pan = s.view->panGestureRecognizer();
    EXPECT_EQ(pan->view(), s.view);  // attached when the view entered the window

    // A surface below the scroll view: its pans now move the scroll view.
    auto surface = std::make_shared<View>(Rect::make(0, 300, 100, 300));
    window.addSubview(surface);
    surface->addGestureRecognizer(pan);
    EXPECT_TRUE(s.view->gestureRecognizers().empty());
    ASSERT_TRUE(window.beginPan({50, 550}));
    window.movePan({50, 500});
    window.endPan({50, 450}, {0, 0});
    EXPECT_EQ(s.view->contentOffset(), (Point{0, 100}));
    EXPECT_EQ(s.recorder->calls.front(), "willBegin");
    EXPECT_EQ(s.recorder->calls.back(), "didEnd");
    EXPECT_FALSE(RunLoop::main().isTracking());
    EXPECT_FALSE(window.beginPan({50, 100}));  // the scroll view itself takes no pan now

    // Scrolling off: pans leave the offset alone; a disabled recogniser takes none.
    s.view->setScrollEnabled(false);
    window.beginPan({50, 550});
    window.movePan({50, 250});
    window.endPan({50, 250}, {});
    s.view->setScrollEnabled(true);
    pan->setEnabled(false);
    EXPECT_FALSE(window.beginPan({50, 550}));
    EXPECT_EQ(s.view->contentOffset(), (Point{0, 100}));
    EXPECT_FALSE(RunLoop::main().isTracking());
}

// A touch at a point or with a velocity that is not a number is refused, as
// a tap at such a point is: the content never takes a NaN offset.
TEST(ScrollViewTest, PanStepsThatAreNotNumbersAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Scroller s;
    auto& window = *s.screen.window;
    ASSERT_TRUE(window.beginPan({50, 200}));
    window.movePan({50, 150});
    window.movePan({nan, 100});
    window.movePan({50, -inf});
    EXPECT_EQ(s.view->contentOffset(), (Point{0, 50}));
    window.endPan({50, 150}, {0, nan});
    window.endPan({nan, 150}, {0, 0});
    EXPECT_TRUE(s.view->isDragging()) << "a refused lift leaves the pan going";
    EXPECT_EQ(s.view->contentOffset(), (Point{0, 50}));
    window.endPan({50, 150}, {0, 0});
    velotra::testing::advanceSeconds(2);
    EXPECT_FALSE(s.view->isDragging());
    EXPECT_EQ(s.view->contentOffset(), (Point{0, 50}));
}

// A scroll view that scrolls along one axis only leaves a pan that starts
// mostly along the other one to the scroll view around it; a diagonal start,
// or a view that scrolls both ways, keeps it.
TEST(ScrollViewTest, APanStartingAcrossTheOnlyAxisGoesToTheScrollViewAround) {
    struct Case {
        const char* name;
        Size innerContent;
        Point firstStep;  // the touch's first movement; the drag then goes on by as much again
        Point inner, outer;  // the offsets afterwards
    };
    const Case cases[] = {
        {"up on a row: the list", {1000, 200}, {0, -60}, {0, 0}, {0, 120}},
        {"sideways on a row: the row", {1000, 200}, {-60, 10}, {120, 0}, {0, 0}},
        {"diagonal on a row: the row", {1000, 200}, {-40, -40}, {80, 0}, {0, 0}},
        {"up on a view that scrolls both ways: that view", {1000, 900}, {0, -60}, {0, 120}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velotra::testing::ScreenHarness screen;
        auto outer = std::make_shared<ScrollView>(Rect::make(0, 0, 300, 600));
        outer->setContentSize({300, 2000});
        auto inner = std::make_shared<ScrollView>(Rect::make(0, 100, 300, 200));
        inner->setContentSize(c.innerContent);
        outer->addSubview(inner);
        screen.window->addSubview(outer);
        ASSERT_TRUE(screen.drag(inner, {c.firstStep, Point{2 * c.firstStep.x, 2 * c.firstStep.y}}));
        screen.endDrag();
        EXPECT_EQ(inner->contentOffset(), c.inner);
        EXPECT_EQ(outer->contentOffset(), c.outer);
    }
}
