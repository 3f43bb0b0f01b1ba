/*
 * Exercises the bottom sheet through a screen harness with `root` as presenter. Each test presents
 * with `show` or `presentOnViewController` and then settles, so animations have finished before
 * frames and presentation state are read. The tests check the sheet's layout over the backdrop,
 * dismissal by tap and by drag, and a drag over a web page that moves with the page's scroll. They
 * also check the appearance callbacks of a content controller and what happens when the presenter
 * refuses. Every test that leaves a sheet up dismisses it without animation and settles before the
 * next case.
 */
#include <velotra/core/Lib/BottomSheet/MivoBottomSheetViewController.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ScrollView.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

using namespace velotra;
using namespace velotra::platform;

namespace {

// Records its appearance callbacks in order, so a test can tell whether the sheet's close reached
// it as a child's disappearance.
struct Content : ViewController {
    std::vector<std::string> log;
    void viewDidAppear(bool) override { log.push_back("didAppear"); }
    void viewDidDisappear(bool) override { log.push_back("didDisappear"); }
};

struct SheetFixture : ::testing::Test, velotra::testing::ScreenHarness {
    // Presents `content` animated on the harness root, then settles so the sheet's frames are
    // final when the caller reads them.
    std::shared_ptr<MivoBottomSheetViewController> show(const std::shared_ptr<View>& content) {
        auto sheet = MivoBottomSheetViewController::presentOnViewController(root, content);
        settle();
        return sheet;
    }
    // Answers the first pan recognizer on the sheet view, or null when there is none; the drag
    // tests add their own target to it.
    std::shared_ptr<PanGestureRecognizer> pan(const MivoBottomSheetViewController& sheet) {
        for (const auto& r : sheet.sheetView()->gestureRecognizers())
            if (auto p = std::dynamic_pointer_cast<PanGestureRecognizer>(r)) return p;
        return nullptr;
    }
};

}  // namespace

TEST_F(SheetFixture, ShowsContentInTheLowerThreeQuartersOverADimmedBackdrop) {
    auto content = std::make_shared<View>();
    auto sheet = show(content);
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(sheet->modalPresentationStyle(), ModalPresentationStyle::Custom);
    ASSERT_TRUE(root->presentationHistory().back().animated);
    EXPECT_EQ(sheet->view()->backgroundColor(), (Color{0, 0, 0, 0.55}));

    Rect bounds = sheet->view()->bounds();
    Rect frame = sheet->sheetView()->frame();
    // With a 800-point-high view, for example, the sheet is 600 high and starts at y 200, so its
    // bottom meets the view's bottom.
    EXPECT_DOUBLE_EQ(frame.size.height, bounds.size.height * 0.75);
    EXPECT_DOUBLE_EQ(frame.origin.y + frame.size.height, bounds.size.height);
    EXPECT_EQ(content->superview(), sheet->sheetView());
    EXPECT_EQ(content->frame().size, frame.size);
    EXPECT_TRUE(sheet->sheetView()->layerMask().has_value());  // top corners rounded
}

TEST_F(SheetFixture, ContentSetAfterLoadingIsNotShown) {
    auto sheet = std::make_shared<MivoBottomSheetViewController>();
    sheet->view();
    auto late = std::make_shared<View>();
    sheet->setContentView(late);
    // The view loaded before `late` was set, so `late` is never added to the sheet.
    EXPECT_EQ(late->superview(), nullptr);
}

TEST_F(SheetFixture, TapAboveTheSheetDismissesTapInsideDoesNot) {
    auto sheet = show(std::make_shared<View>());
    Rect frame = sheet->sheetView()->frame();
    // Ten points below the sheet's top edge, the tap lands on the sheet and the sheet stays up.
    tap(sheet->view(), Point{10, frame.origin.y + 10});
    EXPECT_EQ(root->presentedViewController(), sheet);

    tap(sheet->view(), Point{10, frame.origin.y - 10});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(SheetFixture, DragFollowsDownwardsAndDismissesOnlyPastOneHundredPoints) {
    struct Case {
        double distance;
        bool dismisses;
    };
    // 100 points sits exactly on the limit and snaps back, 101 dismisses, and an upward 40 never
    // starts the sheet's drag.
    for (Case c : {Case{100, false}, Case{101, true}, Case{-40, false}}) {
        SCOPED_TRACE(c.distance);
        auto sheet = show(std::make_shared<View>());
        double startHeight = sheet->view()->frame().size.height;
        auto recognizer = pan(*sheet);
        ASSERT_TRUE(recognizer);
        bool sawFrame = false;
        recognizer->addTarget([&](GestureRecognizer& r) {
            if (r.state() != GestureState::Began && r.state() != GestureState::Changed) return;
            // While the drag runs, the view's height is its starting height plus the downward
            // distance, so a 101-point drag reads 101 more than `startHeight`.
            double expected = startHeight + (c.distance > 0 ? c.distance : 0);
            EXPECT_DOUBLE_EQ(sheet->view()->frame().size.height, expected);
            sawFrame = true;
        });
        // `drag` should answer true only when the distance is downward.
        EXPECT_EQ(drag(sheet->sheetView(), {{0, c.distance}}), c.distance > 0) << "an upward start is no close";
        endDrag();
        EXPECT_EQ(sawFrame, c.distance > 0);
        settle();
        if (c.dismisses) {
            EXPECT_EQ(root->presentedViewController(), nullptr);
        } else {
            EXPECT_EQ(root->presentedViewController(), sheet);
            // A drag that doesn't dismiss must restore the height it started from.
            EXPECT_DOUBLE_EQ(sheet->view()->frame().size.height, startHeight);
            sheet->dismiss(false);
            settle();
        }
    }
}

// A page that fills the sheet (a browser's) scrolls under a drag as before,
// and a drag that starts downward with the page at its top closes the sheet
// past 100 points; one that began on a scrolled page only scrolls it.
TEST_F(SheetFixture, ADownwardDragOnAPageAtItsTopClosesTheSheet) {
    struct Case {
        const char* name;
        // The number of lines sets the page's length: 5 lines can't scroll, 150 lines can.
        std::size_t lines;  // the page's, of WebView::kLineHeight each
        double pageOffset;
        Point firstStep;
        double distance;  // where the drag ends, straight below its start
        bool closes;
        double pageOffsetAfter;
    };
    const Case cases[] = {
        {"a short page", 5, 0, {0, 75}, 150, true, 0},
        {"a long page at its top", 150, 0, {0, 75}, 150, true, 0},
        {"100 points snaps back", 150, 0, {0, 50}, 100, false, 0},
        {"a scrolled page only scrolls, past its top too", 150, 300, {0, 75}, 420, false, 0},
        {"a sideways start", 150, 0, {-60, 20}, 150, false, 0},
        {"an upward start scrolls the page", 150, 0, {0, -75}, -150, false, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = WebView::create(Rect{});
        auto sheet = show(page);
        page->load(URLRequest(URL::parse("https://land.example/page")));
        auto engine = webEngine(page);
        ASSERT_NE(engine, nullptr);
        ASSERT_TRUE(engine->finish("Page", c.lines));
        // Sets the page's scroll position before the drag, since the drag's outcome depends on the
        // page being at its top.
        page->scrollView()->setContentOffset(Point{0, c.pageOffset});
        const double startHeight = sheet->view()->frame().size.height;
        drag(page, {c.firstStep, Point{0, c.distance}});
        // The sheet follows only when the page starts at its top, the first step is straight down
        // and the drag ends downward. That leaves the first three cases.
        const bool follows = c.pageOffset == 0 && c.firstStep.x == 0 && c.distance > 0;
        EXPECT_DOUBLE_EQ(sheet->view()->frame().size.height, startHeight + (follows ? c.distance : 0));
        endDrag();
        settle();
        EXPECT_EQ(root->presentedViewController(), c.closes ? nullptr : sheet);
        // In the scrolled case the page goes from 300 back to 0 while the sheet stays put. In the
        // upward case it scrolls down by 150 instead.
        EXPECT_EQ(page->scrollView()->contentOffset().y, c.pageOffsetAfter);
        if (!c.closes) {
            sheet->dismiss(false);
            settle();
        }
    }
}

TEST_F(SheetFixture, ContentControllerAppearsAndDisappearsWithTheSheet) {
    auto content = std::make_shared<Content>();
    auto sheet = MivoBottomSheetViewController::presentOnViewController(root, content);
    settle();
    EXPECT_EQ(content->parent(), sheet);
    EXPECT_EQ(content->view()->superview(), sheet->sheetView());
    // After the presentation settles, the content controller is the sheet's child, its view is
    // inside the sheet view, and it has had exactly one appearance.
    EXPECT_EQ(content->log, (std::vector<std::string>{"didAppear"}));

    // What the content presents goes through the sheet and shows.
    auto guide = std::make_shared<ViewController>();
    // The content presents without animation, yet the sheet ends up as the presenter.
    content->present(guide, false);
    EXPECT_EQ(sheet->presentedViewController(), guide);
    guide->dismiss(false);
    settle();

    sheet->dismiss(true);
    settle();
    // The animated dismissal of the sheet reaches the child as a single disappearance after its
    // appearance.
    EXPECT_EQ(content->log, (std::vector<std::string>{"didAppear", "didDisappear"}));
}

// A presenter that refuses (it is still presenting another) gets no sheet,
// and the content controller is left as it was: its view is never loaded.
TEST_F(SheetFixture, ARefusedSheetLeavesItsContentUnloaded) {
    // The animated presentation keeps `root` in its transition until the run loop turns, so both
    // presents that follow are refused.
    root->present(std::make_shared<ViewController>(), true);  // in its transition until the next turn
    auto content = std::make_shared<Content>();
    EXPECT_EQ(MivoBottomSheetViewController::presentOnViewController(root, content), nullptr);
    EXPECT_FALSE(content->isViewLoaded());
    EXPECT_FALSE(content->parent());
    EXPECT_EQ(MivoBottomSheetViewController::presentOnViewController(root, std::make_shared<View>()), nullptr);
    RunLoop::main().runUntilIdle();
    // Once the run loop is idle, the refused content has still had no appearance callbacks.
    EXPECT_TRUE(content->log.empty());
}
