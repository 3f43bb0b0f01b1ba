/*
 * Drives VLTInterstitialAdHandler end to end against one fake ad request and a recording screen
 * factory. Each test makes handlers through makeHandler, calls show, answers the request by call
 * index with succeed or fail, then runs settle so presentation and dismissal finish. HostDelegate
 * and the fixture's noteScreen append to one shared log, so the order of load outcomes,
 * presentations and finishes is compared as a list of strings. The fixture installs the recording
 * factory in its constructor; the last two tests clear it, so the library's own bottom sheet is
 * built, measured and closed by its close button.
 */
#include <velotra/interstitial/VLTInterstitialAdHandler.h>

#include <velotra/interstitial/ViewController/VLTInterstitialBottomSheetViewController.h>
#include <velotra/native/Fullscreen/VLTFullscreenTransition.h>
#include <velotra/testing/FeedTestSupport.h>
#include <velotra/testing/InterstitialTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
using velotra::testing::FakeAdRequest;
using velotra::testing::RecordingInterstitialScreens;

namespace {

// Writes what the host hears, with whether a screen was already on its way
// at that moment.
struct HostDelegate : VLTInterstitialAdHandlerDelegate {
    // Points at the fixture's log and is set in the fixture constructor, so the delegate must not
    // be called after the fixture is gone.
    std::vector<std::string>* log = nullptr;
    // The harness root that handlers present on; it is read only to tell whether a presentation
    // had already started when success arrived.
    std::shared_ptr<ViewController> presenter;

    void interstitialAdHandlerDidSucceedLoadingAd(const std::shared_ptr<VLTInterstitialAdHandler>&) override {
        // A screen already presented on the root means success came after the presentation; the
        // tests expect plain "success", which proves the host hears it first.
        log->push_back(presenter->presentedViewController() ? "success after present" : "success");
    }
    void interstitialAdHandlerDidFailToLoadAd(const std::shared_ptr<VLTInterstitialAdHandler>&,
                                              const VLTError& error) override {
        // Only the error code is logged, so tests compare codes as text; VLTErrorCodeServerError
        // appears as "failure 1" in the outcome test.
        log->push_back("failure " + std::to_string(error.code()));
    }
    void interstitialViewControllerDidFinish(const std::shared_ptr<ViewController>& screen) override {
        // A screen still attached to its presenter and not yet dismissing means the host heard the
        // finish before the dismissal began.
        bool stillShown = screen->presentingViewController() && !screen->isBeingDismissed();
        log->push_back(stillShown ? "finish" : "finish after dismiss");
    }
};

// ScreenHarness supplies root, present, settle, tap, advance and describe; the fixture adds the
// fake request, the recording factory and the log.
struct InterstitialHandlerTest : ::testing::Test, velotra::testing::ScreenHarness {
    // One fake request shared by every loader the fixture makes; its calls list grows with each
    // load, and tests answer a call by its index.
    std::shared_ptr<FakeAdRequest> request = std::make_shared<FakeAdRequest>();
    std::shared_ptr<RecordingInterstitialScreens> screens = std::make_shared<RecordingInterstitialScreens>();
    std::vector<std::string> log;
    // Owned by the fixture as well as by the handlers, so a test can drop its handler and still
    // read what the host heard.
    std::shared_ptr<HostDelegate> host = std::make_shared<HostDelegate>();

    InterstitialHandlerTest() {
        // From here on, handlers make their screens through the recording factory, which notes
        // each screen's kind and ads.
        velotra::testing::VLTInterstitialScreenFactoryTestAccess::setShared(screens);
        host->log = &log;
        host->presenter = root;
    }

    std::shared_ptr<VLTInterstitialAdHandler> makeHandler(std::int32_t type) {
        auto handler = VLTInterstitialAdHandler::create("unit-1", type);
        // The replacement loader factory builds a real VLTAdLoader whose requests all come from
        // the shared fake, so each answer is driven by hand.
        velotra::testing::VLTInterstitialAdHandlerTestAccess::setLoaderFactory(*handler, [this](const std::string& unit) {
            return VLTAdLoader::create(unit, [this] { return request; });
        });
        handler->setDelegate(host);
        return handler;
    }

    // Answers the latest request and lets the presentation complete; then
    // notes what the root presents.
    void answer(std::optional<int> adCount, std::int32_t failure = 0) {
        // Answers the newest call: calls.size() - 1 assumes show has just made exactly one
        // request.
        if (adCount) {
            request->succeed(request->calls.size() - 1, velotra::testing::makeAds(1, *adCount), std::nullopt);
        } else {
            request->fail(request->calls.size() - 1, failure);
        }
        // settle runs what the answer queued, so any presentation has happened before noteScreen
        // looks at the root.
        settle();
        noteScreen();
    }
    void noteScreen() {
        // Only a presented screen is logged and dismissed; after a failure, or when nothing was
        // loaded, nothing is added.
        if (auto shown = root->presentedViewController()) {
            // The kind comes from the latest factory record; "?" marks a presentation that did not
            // go through the factory.
            std::string kind = screens->made.empty() ? "?" : screens->made.back().kind;
            log.push_back("present " + kind);
            // Dismissed without animation and settled so the root is free for the next show.
            shown->dismiss(false);
            settle();
        }
    }
};

// A null config and an adCount of 0 both ask for 5, and 12 is cut to 5, while 3 and 5 are asked as
// they are.
TEST_F(InterstitialHandlerTest, BottomSheetAsksForTheConfiguredCountUpToFive) {
    struct Case {
        std::optional<std::uint64_t> adCount;  // nil: no configuration
        std::uint64_t requested;
    };
    for (auto c : std::vector<Case>{{std::nullopt, 5}, {0, 5}, {3, 3}, {5, 5}, {12, 5}}) {
        std::shared_ptr<VLTInterstitialConfig> config;
        if (c.adCount) {
            config = std::make_shared<VLTInterstitialConfig>();
            config->adCount = *c.adCount;
        }
        // The shared fake keeps every call, so the new request is found by comparing with the
        // count taken before show.
        auto before = request->calls.size();
        makeHandler(VLTInterstitialTypeBottomSheet)->show(root, config);
        ASSERT_EQ(request->calls.size(), before + 1);
        // value_or(999) only labels the no-configuration case in a failure message.
        EXPECT_EQ(request->calls.back().size, c.requested) << "adCount " << c.adCount.value_or(999);
    }
}

TEST_F(InterstitialHandlerTest, HostHearsEachOutcomeAndSuccessComesBeforeThePresentation) {
    auto dialog = makeHandler(VLTInterstitialTypeDialog);
    auto sheet = makeHandler(VLTInterstitialTypeBottomSheet);

    dialog->show(root, nullptr);
    // A dialog asks for a single ad, whatever the configuration.
    EXPECT_EQ(request->calls.back().size, 1u);
    answer(1);
    sheet->show(root, nullptr);
    answer(3);
    dialog->show(root, nullptr);
    answer(std::nullopt, VLTErrorCodeServerError);
    sheet->show(root, nullptr);
    answer(0);  // the loader fails an empty page with code 4
    auto before = request->calls.size();
    // A type other than the two named constants makes no request, so there is nothing to answer
    // and nothing is logged.
    makeHandler(2)->show(root, nullptr);
    EXPECT_EQ(request->calls.size(), before) << "type 2 loads nothing";
    settle();

    EXPECT_EQ(log, (std::vector<std::string>{"success", "present portrait", "success", "present sheet", "failure 1",
                                             "failure 4"}));
    // Only the two successful loads reached the factory; the sheet's record holds all three ads it
    // was sent.
    ASSERT_EQ(screens->made.size(), 2u);
    EXPECT_EQ(screens->made[1].ads.size(), 3u);
}

TEST_F(InterstitialHandlerTest, ScreensArePresentedCustomWithTheKeptTransitionWhateverTheDelegateAnswers) {
    auto sheet = makeHandler(VLTInterstitialTypeBottomSheet);
    sheet->show(root, nullptr);
    request->succeed(0, velotra::testing::makeAds(1, 2), std::nullopt);
    settle();
    auto shown = root->presentedViewController();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->modalPresentationStyle(), ModalPresentationStyle::Custom);
    ASSERT_NE(sheet->fullscreenTransition(), nullptr);
    // The sheet's transitioning delegate is the very object the handler exposes, not a copy.
    EXPECT_EQ(shown->transitioningDelegate(), sheet->fullscreenTransition());
    shown->dismiss(false);
    settle();

    auto dialog = makeHandler(VLTInterstitialTypeDialog);
    // A bare base delegate that overrides nothing, so the dialog's presentation style cannot come
    // from a delegate's answer.
    auto silent = std::make_shared<VLTInterstitialAdHandlerDelegate>();  // answers nothing
    dialog->setDelegate(silent);
    dialog->show(root, nullptr);
    // The dialog's request is call 1, because the shared fake still holds the sheet's call 0.
    request->succeed(1, velotra::testing::makeAds(1, 1), std::nullopt);
    settle();
    shown = root->presentedViewController();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->modalPresentationStyle(), ModalPresentationStyle::Custom);
    // The dialog also fades in, besides being presented with the Custom style.
    EXPECT_EQ(shown->modalTransitionStyle(), ModalTransitionStyle::CrossDissolve);
}

// Success used to be reported before presenting, even when nothing could be
// presented: now the host hears a failure and no screen is made.
TEST_F(InterstitialHandlerTest, NowhereToPresentIsAFailureAndMakesNoScreen) {
    auto detached = std::make_shared<ViewController>();  // its view is in no window
    auto busy = std::make_shared<ViewController>();
    // busy now occupies the root, so the root cannot present another screen.
    present(busy);  // the root now presents it
    struct Case {
        std::string name;
        std::shared_ptr<ViewController> presenter;
    };
    // Three presenters that cannot present: one outside any window, the busy root, and none at
    // all.
    for (const auto& c : std::vector<Case>{{"not in a window", detached}, {"presenting another", root}, {"null", nullptr}}) {
        log.clear();
        makeHandler(VLTInterstitialTypeDialog)->show(c.presenter, nullptr);
        request->succeed(request->calls.size() - 1, velotra::testing::makeAds(1, 1), std::nullopt);
        settle();
        // Each case reports code 0 instead of success, builds no screen and leaves the busy screen
        // in place.
        EXPECT_EQ(log, std::vector<std::string>{"failure 0"}) << c.name;
        EXPECT_TRUE(screens->made.empty()) << c.name;
        EXPECT_EQ(root->presentedViewController(), busy) << c.name;
    }
}

TEST_F(InterstitialHandlerTest, WithoutAScreenTheHostHearsAFailure) {
    // With refuses set the factory yields no screen, so a successful load ends as "failure 0" and
    // nothing is presented.
    screens->refuses = true;
    auto handler = makeHandler(VLTInterstitialTypeBottomSheet);
    handler->show(root, nullptr);
    request->succeed(0, velotra::testing::makeAds(1, 2), std::nullopt);
    settle();
    EXPECT_EQ(log, std::vector<std::string>{"failure 0"});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(InterstitialHandlerTest, DeviceOrientationChoosesTheDialog) {
    struct Case {
        DeviceOrientation orientation;
        std::string kind;
    };
    // Only the two landscape orientations pick the landscape dialog; upside down, face up, face
    // down and unknown all stay portrait.
    const std::vector<Case> cases = {
        {DeviceOrientation::Portrait, "portrait"},       {DeviceOrientation::PortraitUpsideDown, "portrait"},
        {DeviceOrientation::FaceUp, "portrait"},         {DeviceOrientation::FaceDown, "portrait"},
        {DeviceOrientation::Unknown, "portrait"},        {DeviceOrientation::LandscapeLeft, "landscape"},
        {DeviceOrientation::LandscapeRight, "landscape"},
    };
    auto handler = makeHandler(VLTInterstitialTypeDialog);
    for (const auto& c : cases) {
        velotra::testing::ApplicationTestAccess::setDeviceOrientation(*Application::shared(), c.orientation);
        handler->show(root, nullptr);
        answer(1);
        // One handler shows seven times; each show builds a new screen, checked through the latest
        // record.
        ASSERT_FALSE(screens->made.empty());
        EXPECT_EQ(screens->made.back().kind, c.kind) << "orientation " << static_cast<int>(c.orientation);
    }
}

// The device's orientation is portrait until reported, whatever the
// window's shape: a host with a wide window reports landscape and gets the
// landscape dialog.
TEST_F(InterstitialHandlerTest, AHostThatReportsLandscapeGetsTheLandscapeDialog) {
    auto handler = makeHandler(VLTInterstitialTypeDialog);
    handler->show(root, nullptr);
    answer(1);
    // The public setter is used here, as a host would report the orientation.
    Application::shared()->setDeviceOrientation(DeviceOrientation::LandscapeLeft);
    handler->show(root, nullptr);
    answer(1);
    ASSERT_EQ(screens->made.size(), 2u);
    EXPECT_EQ(screens->made[0].kind, "portrait");
    EXPECT_EQ(screens->made[1].kind, "landscape");
}

// The host may let its handler go as soon as it has called show: the load in
// flight keeps it (and its loader) until the answer, and the shown screen
// keeps it until the screen is released, so the finish message still comes,
// before the dismissal starts.
TEST_F(InterstitialHandlerTest, FinishReachesTheHostBeforeTheDismissAfterTheHostDroppedItsHandler) {
    auto handler = makeHandler(VLTInterstitialTypeDialog);
    // weakHandler watches the handler without keeping it alive.
    std::weak_ptr<VLTInterstitialAdHandler> weakHandler = handler;
    auto config = std::make_shared<VLTInterstitialConfig>();
    handler->show(root, config);
    // The test drops its only owner right after show.
    handler.reset();
    ASSERT_FALSE(weakHandler.expired()) << "the load in flight keeps the handler";

    request->succeed(0, velotra::testing::makeAds(1, 1), std::nullopt);
    settle();
    auto screen = screens->made.back().screen.lock();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->config(), config);
    request->calls.clear();  // the request lets go of the loader's callbacks
    // A use_count of 1 means a single strong owner remains: the shown screen's delegate pointer.
    EXPECT_EQ(weakHandler.use_count(), 1) << "only the shown screen keeps the handler";

    // The base dismiss tells the delegate first, so the host logs "finish" while the screen is
    // still presented.
    screen->dismiss();
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"success", "finish"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace

namespace {

// The library's own screens, end to end: a bottom sheet shown through its
// fullscreen transition closes by its close button and the host hears it.
TEST_F(InterstitialHandlerTest, TheLibrarysBottomSheetClosesAndTheHostHearsIt) {
    // Clearing the shared factory makes the handler build the library's own screens.
    velotra::testing::VLTInterstitialScreenFactoryTestAccess::setShared(nullptr);
    auto handler = makeHandler(VLTInterstitialTypeBottomSheet);
    handler->show(root, nullptr);
    request->succeed(0, velotra::testing::makeAds(1, 2), std::nullopt);
    settle();
    auto sheet = std::dynamic_pointer_cast<VLTInterstitialBottomSheetViewController>(root->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->transitioningDelegate(), handler->fullscreenTransition());
    EXPECT_NE(std::dynamic_pointer_cast<VLTFullscreenTransition>(handler->fullscreenTransition()), nullptr);
    // After this only the shown sheet holds the handler, as its delegate.
    handler.reset();
    // describe() adds the harness's description to the failure message when the close button
    // cannot be tapped.
    ASSERT_TRUE(tap(sheet->closeButton)) << describe();
    // advance lets the animated dismissal run to its end before the log is checked.
    advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"success", "finish"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A server may send more ads than were asked for: the sheet shows the count
// asked (5 when none), never more than five, as pages and as cards.
TEST_F(InterstitialHandlerTest, TheSheetShowsAtMostTheAskedCountWhateverTheServerSends) {
    velotra::testing::VLTInterstitialScreenFactoryTestAccess::setShared(nullptr);
    struct Case {
        std::uint64_t asked;  // the configuration's adCount
        int sent;
        int shown;
    };
    // For {12, 9, 5}, 12 asked is cut to 5 and 9 sent still shows 5; for {3, 2, 2}, fewer sent
    // than asked shows all that came.
    for (const auto& c : std::vector<Case>{{3, 8, 3}, {0, 8, 5}, {12, 9, 5}, {3, 2, 2}}) {
        auto config = std::make_shared<VLTInterstitialConfig>();
        config->adCount = c.asked;
        makeHandler(VLTInterstitialTypeBottomSheet)->show(root, config);
        request->succeed(request->calls.size() - 1, velotra::testing::makeAds(1, c.sent), std::nullopt);
        settle();
        auto sheet =
            std::dynamic_pointer_cast<VLTInterstitialBottomSheetViewController>(root->presentedViewController());
        ASSERT_NE(sheet, nullptr);
        const std::string name = "asked " + std::to_string(c.asked) + ", sent " + std::to_string(c.sent);
        EXPECT_EQ(sheet->ads().size(), static_cast<std::size_t>(c.shown)) << name;
        EXPECT_EQ(sheet->pageControl->numberOfPages(), c.shown) << name;
        EXPECT_EQ(sheet->collectionView->numberOfItems(0), c.shown) << name;
        // The first card is the first ad sent, so trimming keeps the front of the list.
        EXPECT_EQ(sheet->ads().front()->Id(), std::optional<std::string>("1")) << name;
        // Each case closes its sheet so the next case can present on the root.
        ASSERT_TRUE(tap(sheet->closeButton)) << describe();
        advance(1.0);
        ASSERT_EQ(root->presentedViewController(), nullptr) << name;
    }
}

}  // namespace
