/*
 * Tests of the in-app landing browser screen, run in the screen harness with its manual clock,
 * scriptable web engine and tap hit-testing. Each test builds the screen from a landing info and
 * an event recorder, usually inside a full-screen navigation controller. It then loads, scrolls,
 * fails or finishes pages, advances the clock, taps views or dialog buttons, and checks the
 * widgets, frames, dialogs, the presenter's progress in milliseconds and the recorded events. A
 * completed stay shows up as one "landing" event, and a closed browser as one "closed" event with
 * nothing left presented on the harness root.
 */
#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewController.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Lib/RewardView/MivoRewardViews.h>
#include <velotra/platform/Services/Device.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/StoreProductViewController.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/BrowserTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestWebEngine.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
using velotra::testing::TestWebEngine;

namespace {

// Uses a 400x800 window; one recorder per test collects the events of every screen the test
// creates.
class ScreenTest : public ::testing::Test, public velotra::testing::ScreenHarness {
public:
    ScreenTest() : ScreenHarness(Rect{0, 0, 400, 800}) {}

    // The full-screen road: the screen as the root of a presented navigation controller.
    std::shared_ptr<KestradBrowserViewController> presentFullScreen(std::shared_ptr<MivoLandingInfo> info) {
        // The recorder is passed in as the screen's event listener, so `events` sees everything
        // this screen reports.
        auto screen = KestradBrowserViewController::create(std::move(info), events, VelotraInternal::hostFacts());
        auto nav = std::make_shared<NavigationController>();
        nav->pushViewController(screen, false);
        nav->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
        // Whether the browser is still up is read afterwards from root->presentedViewController(),
        // which holds this navigation controller until the browser closes.
        present(nav, true);
        return screen;
    }

    std::shared_ptr<velotra::testing::BrowserEventRecorder> events =
        std::make_shared<velotra::testing::BrowserEventRecorder>();
};

// Defaults to a 5000 ms stay and a reward of 10; tests pass shorter stays so the clock reaches
// them in a few seconds, and reward 0 to take the no-reward road.
std::shared_ptr<MivoLandingInfo> landing(std::int64_t stay = 5000, std::int64_t reward = 10) {
    return std::make_shared<MivoLandingInfo>("Spring sale", "https://shop.example/landing", stay, reward);
}

}  // namespace

TEST_F(ScreenTest, ViewLoadingBuildsPresenterWebViewCardAndBadge) {
    auto screen = presentFullScreen(landing());
    // "opened" comes first and only once, when the view loads during presentation.
    EXPECT_EQ(events->events.front(), "opened");
    EXPECT_EQ(events->count("opened"), 1u);
    EXPECT_EQ(screen->navigationItem().title, "Spring sale");
    auto back = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->customView, screen->backButton());

    auto webView = screen->webView();
    // The presenter is both delegates, so the page's navigation and UI callbacks all reach it.
    EXPECT_EQ(webView->navigationDelegate(), screen->presenter());
    EXPECT_EQ(webView->uiDelegate(), screen->presenter());
    EXPECT_TRUE(webView->allowsBackForwardNavigationGestures());
    auto engine = TestWebEngine::of(webView);
    // Loading the view sends exactly one request: the landing URL.
    ASSERT_EQ(engine->loadedRequests().size(), 1u);
    EXPECT_EQ(engine->loadedRequests()[0].url->absoluteString(), "https://shop.example/landing");

    // The first load's policy already chose the widgets: a reward to earn and no onboarding yet.
    EXPECT_FALSE(screen->rewardGuideView()->isHidden());
    EXPECT_FALSE(screen->rewardProgressView()->isHidden());
    EXPECT_EQ(screen->rewardProgressView()->reward(), 10);
    const auto& subviews = screen->view()->subviews();
    // The three subviews are the web view, the card and the badge; the badge comes last, so it is
    // drawn above the card.
    ASSERT_EQ(subviews.size(), 3u);
    EXPECT_EQ(subviews[2], screen->rewardProgressView()) << "badge above the card";

    const Rect b = screen->view()->bounds();
    EXPECT_EQ(webView->frame(), b);
    const Rect card = screen->rewardGuideView()->frame();
    // The card is 120 high, its bottom 8 above the view's bottom edge, 24 in from the left and 8
    // in from the right; for a 400-wide view that gives x 24 and width 368.
    EXPECT_EQ(card, (Rect{24, b.size.height - 8 - 120, b.size.width - 24 - 8, 120}));
    // The 64x64 badge sits 8 inside the card's lower right corner; with the card at x 24 and width
    // 368, the badge's x is 24 + 368 - 8 - 64 = 320.
    EXPECT_EQ(screen->rewardProgressView()->frame(),
              (Rect{card.origin.x + card.size.width - 8 - 64, card.origin.y + card.size.height - 8 - 64, 64, 64}));
}

TEST_F(ScreenTest, WithoutLandingInfoNoTitleBadgeZeroAndNothingLoaded) {
    // Not presented: calling view() below is what loads it. With no landing info there is no
    // title, the badge shows reward 0 and nothing is requested.
    auto screen = KestradBrowserViewController::create(nullptr, events, VelotraInternal::hostFacts());
    screen->view();
    EXPECT_FALSE(screen->navigationItem().title.has_value());
    EXPECT_EQ(screen->rewardProgressView()->reward(), 0);
    EXPECT_TRUE(TestWebEngine::of(screen->webView())->loadedRequests().empty());
}

TEST_F(ScreenTest, ForwardsScrollsAndTapsToThePresenter) {
    auto screen = presentFullScreen(landing());
    auto engine = TestWebEngine::of(screen->webView());
    engine->finish(std::nullopt, 200);  // a long page
    // Scrolling only counts once the presenter knows the first page has finished.
    ASSERT_TRUE(screen->presenter()->isPageLoaded());
    // `end` is the largest vertical offset; scrolling one point past it marks the scroll as
    // finished.
    const double end = screen->webView()->scrollView()->contentSize().height -
                       screen->webView()->scrollView()->bounds().size.height;
    engine->scroll(end + 1);
    EXPECT_TRUE(screen->presenter()->isScrollFinished());

    advance(1);  // the badge has faded in
    // The tap goes through the harness's hit testing, so the badge must be visible and on top of
    // the card.
    tap(screen->rewardProgressView());
    EXPECT_TRUE(screen->presenter()->isDialogShown()) << "badge tap opens the guide dialog";
}

TEST_F(ScreenTest, DialogTextsButtonsAndLeaveClosesTheBrowser) {
    // A stay of 2999 ms is shown as "2 seconds" in the dialog text below, so the seconds are cut
    // down rather than rounded.
    auto screen = presentFullScreen(landing(2999, 10));
    // With no page finished yet, back with a reward to lose opens the before-load exit dialog
    // instead of closing.
    ASSERT_TRUE(tap(screen->backButton())) << describe();  // before any page, through the navigation bar
    auto dialog = std::dynamic_pointer_cast<MivoRewardAlertDialogViewController>(screen->presentedViewController());
    ASSERT_TRUE(dialog);
    // Presented over the current context with a cross dissolve, so the browser stays underneath
    // the dialog.
    EXPECT_EQ(dialog->modalPresentationStyle(), ModalPresentationStyle::OverCurrentContext);
    EXPECT_EQ(dialog->modalTransitionStyle(), ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(dialog->viewModel()->body, "Stay on this page for 2 seconds to receive your reward.");
    EXPECT_EQ(dialog->viewModel()->progress, 0);
    EXPECT_FALSE(dialog->negativeButton()->isHidden());

    // The negative button is "leave": it closes the whole navigation controller, not only the
    // dialog, and reports "closed" once.
    dialog->onNegativeButtonClicked();  // leave
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the whole browser closed";
    EXPECT_EQ(events->count("closed"), 1u);
}

TEST_F(ScreenTest, GuideDialogAfterLoadShowsPlainTextAndOneButton) {
    auto screen = presentFullScreen(landing(5000, 10));
    TestWebEngine::of(screen->webView())->finish();
    // Half a second after the page finished, the presenter holds 500 ms of stay.
    advance(0.5);
    screen->presenter()->rewardProgressViewDidClicked();
    settle();
    auto dialog = std::dynamic_pointer_cast<MivoRewardAlertDialogViewController>(screen->presentedViewController());
    ASSERT_TRUE(dialog);
    // Once a page has loaded, the guide dialog gives no seconds count and shows the stay so far as
    // progress.
    EXPECT_EQ(dialog->viewModel()->body, "Stay on this page a little longer to receive your reward.");
    EXPECT_EQ(dialog->viewModel()->progress, 500);
    EXPECT_TRUE(dialog->negativeButton()->isHidden());
    EXPECT_EQ(dialog->positiveButton()->title(ControlState::Normal), "OK");

    // Confirming only dismisses the dialog: the browser stays presented and the progress is
    // unchanged.
    dialog->onPositiveButtonClicked();  // confirm: dialog gone, browser stays, nothing credited
    settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(root->presentedViewController());
    EXPECT_EQ(screen->presenter()->progress(), 500);
}

TEST_F(ScreenTest, BackWithoutRewardDismissesTheNavigationController) {
    // Reward 0: back closes at once, with no exit dialog, by dismissing the presented navigation
    // controller.
    auto screen = presentFullScreen(landing(5000, 0));
    EXPECT_TRUE(screen->isModal());
    ASSERT_TRUE(tap(screen->backButton())) << describe();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(events->count("closed"), 1u);
}

TEST_F(ScreenTest, AnimationsOfCardAndBadge) {
    auto screen = presentFullScreen(landing());
    auto card = screen->rewardGuideView();
    const double h = card->frame().size.height;
    // Each hide adds one card height to the downward translation; hiding twice with a 120-high
    // card leaves ty at 240.
    screen->hideRewardGuideView();
    advance(1);
    screen->hideRewardGuideView();
    advance(1);
    EXPECT_DOUBLE_EQ(card->transform().ty, 2 * h) << "each hide moves the card one more height down";
    EXPECT_DOUBLE_EQ(card->alpha(), 0);

    // Showing resets both the transform and the alpha of the card, however many hides came before.
    screen->showRewardGuideAndProgressView();
    advance(1);
    EXPECT_EQ(card->transform(), AffineTransform::identity());
    EXPECT_DOUBLE_EQ(card->alpha(), 1);

    auto badge = screen->rewardProgressView();
    // The completion animation starts at scale 1.1 right away and ends shrunk to 0.001.
    screen->showRewardCompleteAnimation();
    EXPECT_DOUBLE_EQ(badge->transform().a, 1.1);
    advance(1);
    EXPECT_DOUBLE_EQ(badge->transform().a, 0.001) << "the completed badge stays shrunk";
}

TEST_F(ScreenTest, DoorsOutOpenOutsideOrShowTheStoreSheet) {
    // The system version is set before the screen is built, so the screen sees it from the start.
    Services::device()->setSystemVersion("17.0");
    auto screen = presentFullScreen(landing());
    // The harness's Application records each URL it is asked to open, so the last entry shows what
    // the screen sent out.
    screen->launchExternalBrowser(*URL::parse("https://outside.example/"));
    settle();
    ASSERT_FALSE(Application::shared()->openedURLs().empty());
    EXPECT_EQ(Application::shared()->openedURLs().back(), "https://outside.example/");

    // A store link presents a store product sheet over the browser screen instead of opening it
    // outside.
    screen->launchSKStoreProduct(*URL::parse("kestrad://appstore?itunes_item_id=1"));
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<StoreProductViewController>(screen->presentedViewController()));
}

TEST_F(ScreenTest, NotchedScreenPlacesTheCardOnTheMarginsGuide) {
    Services::device()->setSystemVersion("9");  // a distribution's number: it gates nothing
    // Insets of 47 at the top and 34 at the bottom make the screen report a notch.
    window->setSafeAreaInsets(EdgeInsets{47, 0, 34, 0});
    auto screen = presentFullScreen(landing());
    ASSERT_TRUE(screen->hasNotch());
    const Rect b = screen->view()->bounds();
    const Rect card = screen->rewardGuideView()->frame();
    // On a notched screen the card's bottom rests on the bottom safe-area inset plus the bottom
    // layout margin, instead of the 8-point gap used without a notch.
    EXPECT_DOUBLE_EQ(card.origin.y + card.size.height, b.size.height - screen->view()->safeAreaInsets().bottom -
                                                          screen->view()->layoutMargins().bottom);
    EXPECT_DOUBLE_EQ(card.origin.x, screen->view()->layoutMargins().left + 24);
}

// The stay grows by clock time on the page only: a round of the badge and the
// guide dialog's button, or a double tap on the exit dialog's "Stay", credits
// nothing.
TEST_F(ScreenTest, TapsCreditNoTime) {
    auto screen = presentFullScreen(landing(5000, 10));
    TestWebEngine::of(screen->webView())->finish();
    advance(1);
    // One second on a finished page gives 1000 ms of the 5000 ms stay.
    ASSERT_EQ(screen->presenter()->progress(), 1000);
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(tap(screen->rewardProgressView())) << describe();
        auto dialog = std::dynamic_pointer_cast<MivoRewardAlertDialogViewController>(screen->presentedViewController());
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(tap(dialog->positiveButton()));
    }
    EXPECT_EQ(screen->presenter()->progress(), 1000);

    ASSERT_TRUE(tap(screen->backButton()));
    auto exit = std::dynamic_pointer_cast<MivoRewardAlertDialogViewController>(screen->presentedViewController());
    ASSERT_TRUE(exit);
    const Rect stay = exit->positiveButton()->bounds();
    // The button's centre is converted to window coordinates, so both taps below hit the same
    // point, as a double tap would.
    const Point at = exit->positiveButton()->convertPointTo(Point{stay.midX(), stay.midY()}, window.get());
    window->tap(at);
    window->tap(at);  // the dialog is still on screen while it goes
    settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(screen->presenter()->progress(), 1000);
    EXPECT_EQ(events->count("landing"), 0u);
    // The dialog covers the page while it goes: the first tick after it
    // credits nothing, and the stay completes on the clock after that.
    advance(4);
    EXPECT_EQ(events->count("landing"), 0u);
    advance(0.25);
    EXPECT_EQ(events->count("landing"), 1u) << "the stay completes on the clock";
}

TEST_F(ScreenTest, NoStayCountsBeforeTheFirstFinishedPage) {
    // 2000 ms stay; "Stay" on the before-load exit dialog only closes it, and ten seconds before
    // any page finishes add nothing.
    auto screen = presentFullScreen(landing(2000, 10));
    ASSERT_TRUE(tap(screen->backButton()));
    auto exit = std::dynamic_pointer_cast<MivoRewardAlertDialogViewController>(screen->presentedViewController());
    ASSERT_TRUE(exit);
    ASSERT_TRUE(tap(exit->positiveButton()));  // "Stay" only closes the dialog
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    advance(10);
    EXPECT_EQ(screen->presenter()->progress(), 0);
    EXPECT_EQ(events->count("landing"), 0u);

    TestWebEngine::of(screen->webView())->finish();
    // Counting starts at the finish: 1.75 s is short of 2000 ms, and 2.0 s completes the stay.
    advance(1.75);
    EXPECT_EQ(events->count("landing"), 0u);
    advance(0.25);
    EXPECT_EQ(events->count("landing"), 1u);
}

// A screen over the browser pauses the stay; the browser closes only when it
// is dismissed.
TEST_F(ScreenTest, ACoverPausesTheStayAndOnlyTheDismissalCloses) {
    auto screen = presentFullScreen(landing(2000, 10));
    TestWebEngine::of(screen->webView())->finish();
    advance(1);
    auto cover = std::make_shared<ViewController>();
    cover->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    // A full-screen cover presented over the navigation controller makes the screen disappear, and
    // that pauses the stay.
    root->presentedViewController()->present(cover, false);
    settle();
    ASSERT_EQ(screen->appearanceState(), ViewController::AppearanceState::Disappeared);
    advance(5);
    EXPECT_EQ(screen->presenter()->progress(), 1000) << "no time while covered";
    EXPECT_EQ(events->count("closed"), 0u);

    cover->dismiss(false);
    settle();
    // 1000 ms before the cover plus one second after it reaches 2000 ms: "landing" fires, but the
    // browser stays open.
    advance(1);
    EXPECT_EQ(events->count("landing"), 1u);
    EXPECT_EQ(events->count("closed"), 0u);
    // With the stay complete, back closes the browser directly, with no exit dialog.
    ASSERT_TRUE(tap(screen->backButton()));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(events->count("closed"), 1u);
}

TEST_F(ScreenTest, TheStayPausesWhileTheAppIsNotActive) {
    auto screen = presentFullScreen(landing(2000, 10));
    TestWebEngine::of(screen->webView())->finish();
    advance(1);
    // In the background no time counts: 1 s before plus 1 s after reaches the 2000 ms stay, while
    // the ten seconds in between add nothing.
    enterBackground();
    advance(10);
    EXPECT_EQ(screen->presenter()->progress(), 1000);
    EXPECT_EQ(events->count("landing"), 0u);
    enterForeground();
    advance(1);
    EXPECT_EQ(events->count("landing"), 1u);
}

// After the landing page finished, a page that fails shows its error and the
// stay counts on.
TEST_F(ScreenTest, ALaterFailedPageLeavesTheStayRunning) {
    auto screen = presentFullScreen(landing(2000, 10));
    auto engine = TestWebEngine::of(screen->webView());
    engine->finish();
    advance(1);
    ASSERT_TRUE(engine->clickLink("https://shop.example/next"));
    ASSERT_TRUE(engine->commit());
    // The failure comes after the commit of a later page, so no "loadError" is reported, the badge
    // stays visible and the stay keeps counting to "landing" at 2 s.
    ASSERT_TRUE(engine->fail(Error{"net", -1005, "the connection was lost"}));  // a committed failure
    settle();
    advance(1);
    EXPECT_EQ(events->count("loadError"), 0u);
    EXPECT_EQ(events->count("landing"), 1u);
    EXPECT_FALSE(screen->rewardProgressView()->isHidden());
}

// On a narrow screen the badge over the guide card's lower right corner
// covers none of the card's texts, and the texts fit their labels.
TEST(KestradBrowserScreenLayoutTest, TheBadgeCoversNoneOfTheGuideCardsTextAt320Wide) {
    // A local harness on a 320x568 window instead of the fixture; settle() lets layout and the
    // fade-ins finish before frames are read.
    velotra::testing::ScreenHarness harness(Rect{0, 0, 320, 568});
    auto events = std::make_shared<velotra::testing::BrowserEventRecorder>();
    auto screen = KestradBrowserViewController::create(landing(), events, VelotraInternal::hostFacts());
    auto nav = std::make_shared<NavigationController>();
    nav->pushViewController(screen, false);
    nav->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    harness.present(nav, true);
    harness.settle();
    auto guide = screen->rewardGuideView();
    auto badge = screen->rewardProgressView();
    ASSERT_FALSE(guide->isHidden());
    ASSERT_FALSE(badge->isHidden());
    const Rect badgeFrame = badge->frame();
    for (const auto& label : {guide->title(), guide->description()}) {
        SCOPED_TRACE(*label->text());
        // Text frames are taken in the screen view's coordinates, the same space as the badge
        // frame, so they can be compared directly.
        const Rect text = label->convertRectTo(label->bounds(), screen->view().get());
        // A label passes if it ends left of the badge or above it; only overlap in both directions
        // counts as covered.
        EXPECT_TRUE(text.maxX() <= badgeFrame.minX() || text.maxY() <= badgeFrame.minY())
            << "text " << text.minX() << "," << text.minY() << " " << text.width() << "x" << text.height();
        // Each label must be at least as tall as its text needs at its width, and must end above
        // the card's button.
        EXPECT_GE(label->frame().height(), label->sizeThatFits(Size{label->frame().width(), 0}).height);
        EXPECT_LE(label->frame().maxY(), guide->positiveButton()->frame().minY());
    }
}
