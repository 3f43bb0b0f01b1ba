/*
 * Checks the fullscreen video screen at three levels. First, the static layoutFor is compared with
 * frames worked out by hand. Next, DismissalDrag is fed sequences of pan reports and its last step
 * is checked. Last, whole-screen scenarios run through ScreenHarness (present, tap, drag, advance
 * time) with a fake engine and a delegate that records what it hears. Each scenario opens its
 * screen with open() and, except the window-size test, ends with nothing presented and the
 * recorder cleared, so the loops can present a fresh screen per case.
 */
#include <velotra/native/Fullscreen/VLTFullscreenVideoViewController.h>

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/native/Fullscreen/VLTFullscreenTransition.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/VideoPlayerTestSupport.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using platform::EdgeInsets;
using platform::GestureState;
using platform::Point;
using platform::Rect;
using Screen = VLTFullscreenVideoViewController;
using Outcome = Screen::DismissalDrag::Outcome;
using Lines = std::vector<std::string>;

// Used as height per width: a frame w wide is R * w tall.
constexpr double R = VLTMediaViewAspectRatio;

TEST(VLTFullscreenVideoLayoutTest, FramesFollowTheRootViewAndTheSafeArea) {
    struct Case {
        const char* name;
        Rect root;
        EdgeInsets safeArea;  // top, left, bottom, right
        double statusBar;
        Rect media, web;
        double radius;
    };
    // Portrait video: the 375-wide root less a 10-point margin on each side gives 355.
    const double pw = 355, ph = R * 355;  // portrait media on a 375-wide root
    // a and b are the left and right margins. Example a = b = 10: the video is 406 - 10 - 10 = 386
    // wide, centred in the 375-tall root. The page starts 10 right of it at 396, 5 from the top
    // and 370 tall, and runs to 812 - 10.
    const auto landscape = [](double a, double b) {
        const double w = 812.0 / 2 - 10 - a, h = R * w;
        return std::pair{Rect::make(a, (375 - h) / 2, w, h), Rect::make(a + w + 10, 5, 812 - b - (a + w + 10), 370)};
    };
    // Status bar 47 puts the video at 47 + 10 = 57. A 300-tall root under a 200 status bar leaves
    // the page 0 tall, not negative. Insets of 44 give 44 + 10, capped to 44. A left inset of 30
    // gives 40 while the right margin stays 10.
    const Case cases[] = {
        {"portrait", Rect::make(0, 0, 375, 812), {47, 0, 34, 0}, 47, Rect::make(10, 57, pw, ph),
         Rect::make(0, 57 + ph + 10, 375, 812 - 57 - ph - 10), 0},
        {"portrait without status bar", Rect::make(0, 0, 375, 812), {}, 0, Rect::make(10, 10, pw, ph),
         Rect::make(0, 10 + ph + 10, 375, 812 - 10 - ph - 10), 0},
        {"portrait page never negative", Rect::make(0, 0, 300, 300), {}, 200, Rect::make(10, 210, 280, R * 280),
         Rect::make(0, 210 + R * 280 + 10, 300, 0), 0},
        {"landscape without insets", Rect::make(0, 0, 812, 375), {}, 0, landscape(10, 10).first,
         landscape(10, 10).second, 6},
        {"landscape insets of 44 give margins of 44", Rect::make(0, 0, 812, 375), {0, 44, 21, 44}, 0,
         landscape(44, 44).first, landscape(44, 44).second, 6},
        {"each inset on its own side", Rect::make(0, 0, 812, 375), {0, 30, 21, 0}, 0, landscape(40, 10).first,
         landscape(40, 10).second, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = Screen::layoutFor(c.root, c.safeArea, c.statusBar);
        EXPECT_EQ(layout.mediaViewFrame, c.media);
        EXPECT_EQ(layout.webViewFrame, c.web);
        EXPECT_EQ(layout.webViewCornerRadius, c.radius);
        // In landscape the page is 5 + 370 = 375, which ends exactly at the root's bottom.
        if (c.root.size.width > c.root.size.height) {  // the page ends at the root view's bottom
            EXPECT_EQ(layout.webViewFrame.maxY(), c.root.maxY());
        }
    }
}

// A translation of 100 snaps back and 101 dismisses, so the threshold is strictly more than 100.
// Cancelled counts like Ended. A page scrolled by the end blocks dismissal.
TEST(VLTFullscreenDismissalDragTest, OnlyABegunDragOfMoreThan100PointsWithThePageAtItsTopDismisses) {
    struct Move {
        GestureState state;
        double dy;
        double pageOffset;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;
        Outcome last;
    };
    using enum GestureState;
    const Case cases[] = {
        {"100 points snaps back", {{Began, 20, 0}, {Changed, 100, 0}, {Ended, 100, 0}}, Outcome::SnapBack},
        {"101 points dismisses", {{Began, 20, 0}, {Changed, 101, 0}, {Ended, 101, 0}}, Outcome::Dismiss},
        {"cancelled past 100 dismisses", {{Began, 20, 0}, {Cancelled, 150, 0}}, Outcome::Dismiss},
        {"back up snaps back", {{Began, 20, 0}, {Changed, -200, 0}, {Ended, -200, 0}}, Outcome::SnapBack},
        {"the page scrolled on the way snaps back", {{Began, 20, 0}, {Changed, 150, 30}, {Ended, 150, 30}},
         Outcome::SnapBack},
        {"a pan that never began does nothing", {{Changed, 150, 0}, {Ended, 150, 0}}, Outcome::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::DismissalDrag drag;
        Screen::DismissalDrag::Step step;
        // Only the step from the last report is checked.
        for (const auto& m : c.moves) step = drag.handle(m.state, m.dy, m.pageOffset);
        EXPECT_EQ(step.outcome, c.last);
        // Whatever the outcome, the drag is disarmed once the sequence ends, or was never armed.
        EXPECT_FALSE(drag.isArmed());
    }
    Screen::DismissalDrag drag;
    // The Began report already carries the translation as dy.
    EXPECT_EQ(drag.handle(Began, 20, 0).dy, 20);
    const auto step = drag.handle(Changed, 60, 0);
    EXPECT_EQ(step.outcome, Outcome::Move);
    EXPECT_EQ(step.dy, 60);
    // Once the page leaves its top, a Changed report no longer moves the screen.
    EXPECT_EQ(drag.handle(Changed, 80, 10).outcome, Outcome::None) << "the page scrolls: the screen stays";
}

// Turns delegate calls into strings. onDismiss lets a test act inside the dismissal callback, as a
// real owner taking the engine back would.
struct DismissRecorder : VLTFullscreenVideoViewControllerDelegate {
    Lines heard;
    std::function<void(Screen&)> onDismiss;
    void fullscreenVideoViewControllerDidDismiss(Screen& screen) override {
        heard.push_back("dismissed");
        if (onDismiss) onDismiss(screen);
    }
    void fullscreenVideoViewControllerLearnMoreButtonTapped(Screen&) override { heard.push_back("learnMore"); }
};

struct VLTFullscreenVideoScreenTest : ::testing::Test, testing::ScreenHarness {
    // Every ad asks for a 5-second minimum. Only a given landing URL adds the landing keys, and
    // without them the screen opens expanded (see the no-landing test).
    static std::shared_ptr<VLTAd> makeAd(std::optional<std::string> landing) {
        Json metadata = {{"minimumTime", 5}};
        if (landing) metadata.update({{"landingUrl", *landing}, {"visible_final", true}});
        auto ad = std::make_shared<VLTAd>(Json{{"id", 1}, {"landing_reward", 10}, {"creative", Json::object()}}, "unit",
                                          platform::Clock::WallTime{});
        ad->creative()->setVideoAdMetadata(std::make_shared<VLTVideoAdMetadata>(metadata));
        return ad;
    }
    // Autoplays and presents animated through the custom transition. Advancing 0.5 s lets the
    // presentation finish before the test acts.
    std::shared_ptr<Screen> open(const std::shared_ptr<VLTAd>& ad) {
        auto screen = Screen::create(engine, ad, true);
        screen->setDelegate(recorder);
        screen->setModalPresentationStyle(platform::ModalPresentationStyle::Custom);
        screen->setTransitioningDelegate(transition);
        present(screen, true);
        advance(0.5);
        return screen;
    }
    // One engine per test, shared by every screen the test opens.
    std::shared_ptr<testing::FakeMivoEngine> engine = std::make_shared<testing::FakeMivoEngine>(30);
    std::shared_ptr<DismissRecorder> recorder = std::make_shared<DismissRecorder>();
    std::shared_ptr<VLTFullscreenTransition> transition = std::make_shared<VLTFullscreenTransition>(true);
};

TEST_F(VLTFullscreenVideoScreenTest, LandingPagesLoadOnlyOverHttpAndHttps) {
    struct Case {
        const char* landing;
        bool loaded;
    };
    // Only the http and https cases expect a loaded request. The other two must leave the page
    // empty and the spinner still.
    const Case cases[] = {{"https://land.example/page", true},
                          {"http://land.example/page", true},
                          {"javascript:alert(1)", false},
                          {"file:///etc/passwd", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.landing);
        auto screen = open(makeAd(std::string(c.landing)));
        auto web = webEngine(screen->webView());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->loadedRequests().size(), c.loaded ? 1u : 0u);
        EXPECT_EQ(screen->loadingIndicator()->isAnimating(), c.loaded);
        EXPECT_FALSE(screen->isVideoExpanded());
        EXPECT_EQ(screen->mediaView()->frame(), screen->mediaViewFrame());
        // x = 5 lies inside the video's 10-point left margin, so the tap lands on the root view,
        // not on the video.
        tap(screen->view(), Point{5, 100});  // beside the video, on the background
        advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(recorder->heard, (Lines{"dismissed"}));
        recorder->heard.clear();
    }
}

// The page takes most of a portrait screen: a drag that starts on it moves
// the page and the screen's dismissal drag together, so pulling the page down
// at its top closes the screen as a drag on the video or the background does.
TEST_F(VLTFullscreenVideoScreenTest, ADragDownFromThePageAtItsTopDismissesPastOneHundredPoints) {
    // from picks the view the drag begins on. pageOffset is the page's scroll position before the
    // drag.
    struct Case {
        const char* name;
        const char* from;  // "page", "video" or "background"
        double pageOffset;
        double dy;
        bool dismissed;
    };
    // The scrolled cases show that a drag begun off the page's top never arms dismissal, even when
    // the page is dragged back past its top (300 - 420 clamps to 0).
    const Case cases[] = {
        {"page at its top, 101 points", "page", 0, 101, true},
        {"page at its top, 100 points snaps back", "page", 0, 100, false},
        {"video, 101 points", "video", 0, 101, true},
        {"background, 100 points snaps back", "background", 0, 100, false},
        {"a scrolled page only scrolls", "page", 300, 150, false},
        {"a scrolled page only scrolls, past its top too", "page", 300, 420, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(makeAd("https://land.example/page"));
        auto web = webEngine(screen->webView());
        ASSERT_NE(web, nullptr);
        // Finishing the load stops the spinner, so the hit test below reaches the page rather than
        // the spinner.
        ASSERT_TRUE(web->commit());
        ASSERT_TRUE(web->finish("Landing", 150));  // the spinner stops and hides
        settle();
        auto page = screen->webView()->scrollView();
        // A 3000-tall content size makes the page scrollable, so the offsets below take effect.
        page->setContentSize(platform::Size{page->bounds().width(), 3000});
        page->setContentOffset(Point{0, c.pageOffset});
        const std::string from = c.from;
        std::shared_ptr<platform::View> start = from == "page" ? std::shared_ptr<platform::View>(screen->webView())
                                                : from == "video" ? std::shared_ptr<platform::View>(screen->mediaView())
                                                                  : screen->view();
        // The background case drives the window's pan directly at the root view. It first moves 50
        // points straight down, so the drag starts mostly downward.
        if (from == "background") {
            // Beside the video, above the page: the root view itself.
            ASSERT_EQ(window->hitTest(Point{5, 100}), screen->view()) << describe();
            ASSERT_TRUE(window->beginPan(Point{5, 100}));
            window->movePan(Point{5, 150});
            window->movePan(Point{5, 100 + c.dy});
            window->endPan(Point{5, 100 + c.dy}, {});
        } else {
            // The drag starts at the start view's centre in window coordinates. The assertion
            // proves the touch really lands in the page's scroll view, or in the video.
            const Point centre = start->convertPointTo(Point{start->bounds().midX(), start->bounds().midY()}, nullptr);
            auto hit = window->hitTest(centre);
            ASSERT_TRUE(hit && hit->isDescendantOf(from == "page" ? *page : *start)) << describe();
            ASSERT_TRUE(drag(start, {Point{0, c.dy / 2}, Point{0, c.dy}}));
            // While the finger is down, the root view is offset by the full translation only when
            // the page sat at its top.
            EXPECT_EQ(screen->view()->frame().origin.y, c.pageOffset == 0 ? c.dy : 0)
                << "the screen follows only a drag that began with the page at its top";
            endDrag();
        }
        advance(1);
        EXPECT_EQ(root->presentedViewController(), c.dismissed ? nullptr : screen);
        EXPECT_EQ(recorder->heard, c.dismissed ? Lines{"dismissed"} : Lines{});
        if (!c.dismissed) {
            EXPECT_EQ(screen->view()->frame().origin.y, 0) << "snapped back";
            // Worked numbers: offset 300 dragged 150 leaves 150. Offset 0 stays 0, because the
            // screen moved instead of the page.
            EXPECT_EQ(page->contentOffset().y, std::max(0.0, c.pageOffset - c.dy));
            // An explicit dismiss clears the stage for the next case. The dismissal it reports is
            // dropped below.
            screen->dismiss();
            advance(1);
        }
        recorder->heard.clear();
    }
}

// Where a drag starts and which way decides: the spinner over a loading
// page is the page's, and a drag that starts sideways is no dismissal.
TEST_F(VLTFullscreenVideoScreenTest, ADragOnTheSpinnerIsThePagesAndASidewaysStartNeverDismisses) {
    auto screen = open(makeAd("https://land.example/page"));
    // The page is still loading here, so the spinner covers part of it.
    ASSERT_TRUE(screen->loadingIndicator()->isAnimating());
    auto page = screen->webView()->scrollView();
    page->setContentSize(platform::Size{page->bounds().width(), 3000});
    page->setContentOffset(Point{0, 300});
    // A 100-point drag up that starts on the spinner scrolls the page from 300 to 400, so the
    // spinner does not swallow the drag.
    ASSERT_TRUE(drag(screen->loadingIndicator(), {Point{0, -50}, Point{0, -100}}));
    endDrag();
    EXPECT_EQ(page->contentOffset().y, 400) << "a drag up from the spinner scrolls the page";

    page->setContentOffset(Point{0, 0});
    // The start (-60, 20) is mostly sideways, so the page does not take the drag and the dismissal
    // pan is never armed.
    EXPECT_FALSE(drag(screen->webView(), {Point{-60, 20}, Point{-60, 150}})) << "neither the page's nor the screen's";
    EXPECT_EQ(screen->view()->frame().origin.y, 0);
    endDrag();
    advance(1);
    EXPECT_EQ(root->presentedViewController(), screen);
    EXPECT_TRUE(recorder->heard.empty());
}

// A window smaller than the device's screen: the screen is made and laid out
// at the window's size, and follows the window when it grows.
TEST_F(VLTFullscreenVideoScreenTest, TheScreenIsLaidOutAtItsWindowsSizeAndFollowsIt) {
    // The device screen (390×844) differs from the 375×812 window. The expectations use the
    // window's size, which shows the layout does not come from the device screen.
    platform::Services::device()->setMainScreen(platform::ScreenFacts{390, 844, 3.0});
    auto screen = open(makeAd("https://land.example/page"));
    // Expected frames come from layoutFor with the window's own safe area and status bar height.
    // The spinner must sit centred in the page.
    const auto expectWithin = [&](double width, double height) {
        const auto expected = Screen::layoutFor(Rect::make(0, 0, width, height), window->windowSafeAreaInsets(),
                                                platform::Application::shared()->statusBarHeight());
        EXPECT_EQ(screen->view()->frame(), Rect::make(0, 0, width, height));
        EXPECT_EQ(screen->mediaView()->frame(), expected.mediaViewFrame);
        EXPECT_EQ(screen->webView()->frame(), expected.webViewFrame);
        EXPECT_EQ(screen->webView()->frame().maxY(), height) << describe();
        const auto spinner = screen->loadingIndicator()->frame();
        EXPECT_EQ((Point{spinner.midX(), spinner.midY()}),
                  (Point{expected.webViewFrame.width() / 2, expected.webViewFrame.height() / 2}));
    };
    expectWithin(375, 812);
    // Growing the window and letting layout settle must re-run the layout pass at the new size.
    window->setFrame(Rect::make(0, 0, 430, 932));
    settle();
    expectWithin(430, 932);
    // Clears the screen override so later tests see the harness default.
    platform::Services::device()->setMainScreen(std::nullopt);
}

TEST_F(VLTFullscreenVideoScreenTest, ExpandingAndShrinkingBringsTheShrunkLookBack) {
    auto screen = open(makeAd("https://land.example/page"));
    auto media = screen->mediaView();
    // Expands through the player's fullscreen-button path, as a tap on the overlay would, then
    // waits 0.3 s for the animation.
    media->videoPlayer()->MivoVideoPlayerOverlayDidTappedFullscreenButton(*media->videoPlayer()->overlay()->fullscreenButton);
    advance(0.3);
    EXPECT_TRUE(screen->isVideoExpanded());
    EXPECT_EQ(media->fillMode(), MivoMediaViewFillModeAspectFit);
    EXPECT_EQ(media->layer()->cornerRadius, 0);
    // A non-identity transform is the portrait quarter turn.
    EXPECT_FALSE(media->transform().isIdentity());
    EXPECT_TRUE(screen->prefersStatusBarHidden());
    EXPECT_FALSE(media->videoPlayer()->overlay()->learnMoreButton->isHidden());
    const auto closeImage = [&] {
        auto image = screen->closeButton()->image(platform::ControlState::Normal);
        return image ? image->name : std::string("(none)");
    };
    EXPECT_EQ(closeImage(), "left_arrow");

    // With a page shown, the expanded close button shrinks instead of dismissing. A second tap
    // then dismisses.
    tap(screen->closeButton());  // the back arrow shrinks while a page is shown
    advance(0.3);
    EXPECT_FALSE(screen->isVideoExpanded());
    EXPECT_EQ(media->frame(), screen->mediaViewFrame());
    // Shrunk, the video regains its rounded corners and the plain close image.
    EXPECT_EQ(media->layer()->cornerRadius, 6.0);
    EXPECT_EQ(closeImage(), "close");
    EXPECT_TRUE(media->transform().isIdentity());
    EXPECT_EQ(root->presentedViewController(), screen);

    tap(screen->closeButton());
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(recorder->heard, (Lines{"dismissed"}));
}

// Without landing metadata the screen has nothing to shrink to. It opens expanded on black, and
// its back arrow goes straight to dismissal.
TEST_F(VLTFullscreenVideoScreenTest, WithoutALandingPageTheVideoOpensExpandedAndItsBackArrowDismisses) {
    auto screen = open(makeAd(std::nullopt));
    EXPECT_TRUE(screen->isVideoExpanded());
    EXPECT_EQ(screen->view()->backgroundColor(), (platform::Color{0, 0, 0, 1}));
    EXPECT_EQ(screen->mediaView()->fillMode(), MivoMediaViewFillModeAspectFit);
    tap(screen->closeButton());
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(recorder->heard, (Lines{"dismissed"}));
}

TEST_F(VLTFullscreenVideoScreenTest, TheEngineMovesToFullscreenAndBackWhileTheInlinePlayerCountsTheMinimum) {
    // An inline view plays the same engine first. Its delegate wants a 5-second minimum, so the
    // test can watch the minimum counted across the hand-over.
    auto inline_ = VLTMediaView::create(Rect::make(10, 100, 355, R * 355));
    auto inlineDelegate = std::make_shared<testing::RecordingPlayerDelegate>();
    inlineDelegate->minimum = 5;
    inline_->videoPlayer()->setDelegate(inlineDelegate);
    root->view()->addSubview(inline_);
    inline_->loadVideoWithMivoPlayer(engine, true, std::nullopt);
    settle();
    ASSERT_TRUE(engine->isPlaying());
    advance(2);

    // The owner takes the engine back inside the dismissal callback, which is what returns it to
    // the inline view afterwards.
    recorder->onDismiss = [&](Screen& screen) { inline_->loadVideoWithMivoPlayer(screen.mivoPlayer(), true, std::nullopt); };
    auto screen = open(makeAd("https://land.example/page"));
    // The screen attaches the engine to its own video view while the engine keeps playing.
    EXPECT_EQ(engine->attachedView(), screen->mediaView()->videoPlayer()->videoView());
    EXPECT_TRUE(engine->isPlaying());  // handed over without a reload or a pause
    advance(4);
    // Covered, the inline player leaves the video the screen shows alone (it
    // does not pause it as the screen appears); its timer still saw the
    // minimum pass.
    EXPECT_EQ(inlineDelegate->heard, (Lines{"willStart", "passed 5.5"}));
    inlineDelegate->heard.clear();

    tap(screen->closeButton());
    advance(1);
    EXPECT_EQ(recorder->heard, (Lines{"dismissed"}));
    // After dismissal the engine is back on the inline view and keeps playing.
    EXPECT_EQ(engine->attachedView(), inline_->videoPlayer()->videoView());
    EXPECT_TRUE(engine->isPlaying());
    advance(1);
    EXPECT_TRUE(engine->isPlaying());
    // The returned inline player restarts its report, but it does not pass the minimum again.
    EXPECT_EQ(inlineDelegate->heard, (Lines{"willStart"}));  // the minimum is not passed twice
}

}  // namespace
}  // namespace velotra
