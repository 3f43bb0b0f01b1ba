/*
 * Tests how the default launcher routes a click (bottom sheet, external open or full-screen
 * browser), what it reports to its event delegate, and how long it listens to the shared browser
 * hub. Each test drives a LauncherTest fixture that holds a screen harness, a launcher and a
 * recording HostDelegate, then inspects the root controller's presentation, the hub's delegate
 * list and the application's opened URLs. State shared across the process (the hub, the
 * application) carries over between table rows, so every row first calls startAfresh to rebuild
 * it. Most checks follow ui->settle(), because presentations and hub callbacks complete on the run
 * loop.
 */
#include <velotra/core/Launcher/VLTDefaultLauncher.h>

#include <velotra/core/Launcher/VLTLaunchInfo.h>
#include <velotra/core/Launcher/VLTLauncherEventDelegate.h>

#include <velotra/core/Lib/BottomSheet/MivoBottomSheetViewController.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowser.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewController.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/MainThread.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/StoreProductViewController.h>
#include <velotra/platform/Services/Device.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/BrowserTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestWebEngine.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
using velotra::testing::TestWebEngine;
namespace vt = velotra::testing;

namespace {

// Default launch URL; on the external road the application's opened URLs are expected to hold
// exactly this text.
const char* kUrl = "https://shop.example/landing";

// Writes what the launcher reports, with how many URLs were opened outside by then.
struct HostDelegate : VLTLauncherEventDelegate {
    // One entry per delegate callback, in the order they arrived.
    std::vector<std::string> calls;
    void note(const std::string& what) {
        // The opened-URL count at the moment of the callback shows whether the delegate was told
        // before or after the URL was handed to the application: "external (opened 0)" followed by
        // one opened URL means it was told first.
        calls.push_back(what + " (opened " + std::to_string(Application::shared()->openedURLs().size()) + ")");
    }
    void didOpeningExternalBrowserResponse(VLTLauncher&, const std::shared_ptr<VLTLaunchInfo>&) override {
        note("external");
    }
    // The status is written into the entry, so a failure with status 0 before any URL opened reads
    // "failure 0 (opened 0)".
    void didLandingFailureResponse(VLTLauncher&, const std::shared_ptr<VLTLaunchInfo>&, int status) override {
        note("failure " + std::to_string(status));
    }
    void didLandingSucceededResponse(VLTLauncher&, const std::shared_ptr<VLTLaunchInfo>&) override {
        note("succeeded");
    }
};

// The revenue type is the only field the routing tests vary: "cpi" and "cpa" go to the sheet,
// "cpc" does not.
std::shared_ptr<VLTAd> ad(const char* revenueType) {
    return std::make_shared<VLTAd>(Json{{"id", "1"}, {"revenue_type", revenueType}}, "unit", Clock::WallTime{});
}

class LauncherTest : public ::testing::Test {
public:
    // A fresh process state, screen, launcher and host, for the next case of a table.
    void startAfresh() {
        // The old harness is released before the process state is reset and a new harness is
        // built, so no screen from the previous row is still attached when the next row starts.
        ui.reset();
        vt::resetProcess();
        ui = std::make_unique<vt::ScreenHarness>();
        // The window, root, launcher and host are replaced together; keeping an old one would tie
        // its assertions to the previous row's screen.
        window = ui->window;
        root = ui->root;
        launcher = std::make_shared<VLTDefaultLauncher>();
        host = std::make_shared<HostDelegate>();
    }
    // With no ad, an article with id "9" stands in, so each launch info carries either an ad or an
    // article, never both and never neither.
    std::shared_ptr<VLTLaunchInfo> info(std::shared_ptr<VLTAd> a, bool external, const std::string& url = kUrl) {
        std::shared_ptr<VLTArticle> article;
        if (!a) article = std::make_shared<VLTArticle>(Json{{"id", "9"}});
        return std::make_shared<VLTLaunchInfo>(url, std::move(a), std::move(article), external);
    }
    // The browser screen the launcher put on screen, on either in-app road.
    std::shared_ptr<KestradBrowserViewController> shownScreen() {
        // The full-screen road presents a navigation controller with the browser on top; the sheet
        // road presents a bottom sheet whose first child is the browser. Any other presentation
        // gives nullptr.
        auto presented = root->presentedViewController();
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(presented))
            return std::dynamic_pointer_cast<KestradBrowserViewController>(nav->topViewController());
        if (auto sheet = std::dynamic_pointer_cast<MivoBottomSheetViewController>(presented))
            return sheet->children().empty()
                       ? nullptr
                       : std::dynamic_pointer_cast<KestradBrowserViewController>(sheet->children().front());
        return nullptr;
    }

    // Set up at construction for tests that run a single case; table tests overwrite them through
    // startAfresh.
    std::unique_ptr<vt::ScreenHarness> ui = std::make_unique<vt::ScreenHarness>();
    std::shared_ptr<Window> window = ui->window;
    std::shared_ptr<ViewController> root = ui->root;
    std::shared_ptr<VLTDefaultLauncher> launcher = std::make_shared<VLTDefaultLauncher>();
    std::shared_ptr<HostDelegate> host = std::make_shared<HostDelegate>();
};

}  // namespace

TEST_F(LauncherTest, RoutesActionAdsToTheSheetExternalClicksOutsideAndTheRestToTheFullScreenBrowser) {
    enum class Road { Sheet, External, FullScreen };
    struct Case {
        const char* name;
        const char* revenueType;  // nullptr: an article
        bool external;
        Road road;
    } cases[] = {
        {"action ad, external flag", "cpi", true, Road::Sheet},
        {"action ad", "cpa", false, Road::Sheet},
        {"other ad, external flag", "cpc", true, Road::External},
        {"other ad", "cpc", false, Road::FullScreen},
        {"article, external flag", nullptr, true, Road::External},
        {"article", nullptr, false, Road::FullScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();

        // A null revenue type means no ad, which makes info() build an article instead.
        launcher->open(info(c.revenueType ? ad(c.revenueType) : nullptr, c.external), host);
        ui->settle();
        const auto presented = root->presentedViewController();
        // Whether the launcher is still listening to the hub. Only the full-screen road expects it
        // to stay registered after settling.
        const bool registered = KestradBrowser::sharedInstance()->hasBrowserEventDelegate(launcher.get());
        switch (c.road) {
            case Road::Sheet:
                EXPECT_TRUE(std::dynamic_pointer_cast<MivoBottomSheetViewController>(presented));
                EXPECT_TRUE(shownScreen());
                EXPECT_FALSE(registered);
                EXPECT_TRUE(host->calls.empty());
                break;
            case Road::External:
                EXPECT_EQ(presented, nullptr);
                EXPECT_EQ(host->calls, std::vector<std::string>{"external (opened 0)"}) << "told before the URL leaves";
                // Together with the "opened 0" entry above, this shows the URL left only after the
                // delegate was told.
                EXPECT_EQ(Application::shared()->openedURLs(), std::vector<std::string>{kUrl});
                EXPECT_FALSE(registered);
                break;
            case Road::FullScreen:
                EXPECT_TRUE(std::dynamic_pointer_cast<NavigationController>(presented));
                EXPECT_TRUE(shownScreen());
                EXPECT_TRUE(registered);
                EXPECT_TRUE(host->calls.empty());
                break;
        }
    }
}

// The external road says the landing left the app only when the system can
// open its URL; any other URL is a failed landing and goes nowhere.
TEST_F(LauncherTest, TheExternalRoadReportsFailureForURLsNothingCanOpen) {
    // heard is the single delegate entry expected; opened is how many URLs the application opened,
    // 1 for the web URL and the registered scheme, 0 otherwise.
    struct Case {
        const char* url;
        const char* heard;
        std::size_t opened;
    } cases[] = {
        {"https://shop.example/landing", "external (opened 0)", 1},
        {"myapp://offer/1", "external (opened 0)", 1},
        {"otherapp://offer/1", "failure 0 (opened 0)", 0},  // an app that is not installed
        {"not a url at all", "failure 0 (opened 0)", 0},
        {"", "failure 0 (opened 0)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        startAfresh();
        // Registered again for each row, because startAfresh resets the process and the
        // registration with it; "otherapp" is never registered, so that URL cannot be opened.
        Application::shared()->registerURLScheme("myapp");
        auto hub = KestradBrowser::sharedInstance();
        // The hub's landing uses the row's own URL, so it is this click's landing. Its recorder
        // hears "closed" whether the URL opened or failed.
        hub->setLandingInfo(std::make_shared<MivoLandingInfo>("Ad", c.url, 2000, 10));
        auto manager = std::make_shared<vt::BrowserEventRecorder>();
        hub->addBrowserEventDelegate(manager);
        launcher->open(info(nullptr, true, c.url), host);
        ui->settle();
        EXPECT_EQ(host->calls, std::vector<std::string>{c.heard});
        EXPECT_EQ(Application::shared()->openedURLs().size(), c.opened);
        EXPECT_EQ(manager->events, std::vector<std::string>{"closed"}) << "the landing is shown nowhere";
        // On the external road, success or failure, the launcher keeps no launch info.
        EXPECT_EQ(launcher->launchInfo(), nullptr);
    }
}

// Events that leave listening on: opened, pageLoaded, url. Events that end it: closed with no
// report, loadError reported as failure 0, deepLink as external, landing as succeeded.
TEST_F(LauncherTest, ListensUntilTheFirstOutcomeAndTellsTheDelegate) {
    struct Case {
        const char* event;
        bool unregisters;
        const char* call;
    } cases[] = {
        {"opened", false, nullptr},          {"closed", true, nullptr},
        {"pageLoaded", false, nullptr},      {"loadError", true, "failure 0 (opened 0)"},
        {"url", false, nullptr},             {"deepLink", true, "external (opened 0)"},
        {"landing", true, "succeeded (opened 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        startAfresh();
        launcher->open(info(nullptr, false), host);
        ui->settle();
        ASSERT_TRUE(KestradBrowser::sharedInstance()->hasBrowserEventDelegate(launcher.get()));
        // Cleared so that only the reaction to this row's event is compared.
        host->calls.clear();

        auto hub = KestradBrowser::sharedInstance();
        const std::string e = c.event;
        if (e == "opened") hub->didBrowserOpened();
        if (e == "closed") hub->didBrowserClosed();
        if (e == "pageLoaded") hub->didPageLoaded();
        if (e == "loadError") hub->didPageLoadError();
        if (e == "url") hub->didUrlLoading(kUrl);
        if (e == "deepLink") hub->didDeepLinkOpened();
        if (e == "landing") hub->didLanding();

        EXPECT_EQ(hub->hasBrowserEventDelegate(launcher.get()), !c.unregisters);
        EXPECT_EQ(host->calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        if (c.unregisters) {
            hub->didLanding();  // heard no more
            // A second landing after unregistering adds nothing, so the count stays at what the
            // first event produced.
            EXPECT_EQ(host->calls.size(), c.call ? 1u : 0u);
        }
    }
}

TEST_F(LauncherTest, WithoutATopControllerItStopsListeningAtOnce) {
    // With no root and no key window, the launcher finds no top controller to present from.
    window->setRootViewController(nullptr);
    Application::shared()->setKeyWindow(nullptr);
    launcher->open(info(nullptr, false), host);
    // Checked without settling: the launcher unregisters inside open itself.
    EXPECT_FALSE(KestradBrowser::sharedInstance()->hasBrowserEventDelegate(launcher.get()));
    KestradBrowser::sharedInstance()->didLanding();
    EXPECT_TRUE(host->calls.empty()) << "the next browser's landing is not this click's";
}

// The hub's landing belongs to an earlier ad at another URL, so the first screen gets a bare
// landing for kUrl with no title, reward 0 and duration 0. Once the hub's landing URL equals kUrl,
// its title and reward of 30 are shown.
TEST_F(LauncherTest, ShowsTheHubsLandingOnlyWhenItIsThisClicks) {
    auto hub = KestradBrowser::sharedInstance();
    hub->setLandingInfo(std::make_shared<MivoLandingInfo>("Earlier ad", "https://earlier.example/", 5000, 30));
    auto earlierManager = std::make_shared<vt::BrowserEventRecorder>();
    hub->addBrowserEventDelegate(earlierManager);

    launcher->open(info(nullptr, false));
    ui->settle();
    auto screen = shownScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->landingInfo()->url(), kUrl);
    EXPECT_FALSE(screen->landingInfo()->title().has_value());
    EXPECT_EQ(screen->landingInfo()->reward(), 0);
    EXPECT_EQ(screen->landingInfo()->durationInMillis(), 0);
    ui->settle();
    EXPECT_EQ(earlierManager->events, std::vector<std::string>{"closed"})
        << "an earlier ad's manager hears nothing of this landing, only that its own ended";
    // The first browser is dismissed so that the second open can present.
    root->dismiss(false);
    ui->settle();

    hub->setLandingInfo(std::make_shared<MivoLandingInfo>("This ad", kUrl, 5000, 30));
    launcher->open(info(nullptr, false));
    ui->settle();
    screen = shownScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->landingInfo()->title(), "This ad");
    EXPECT_EQ(screen->landingInfo()->reward(), 30);
}

TEST_F(LauncherTest, ClosingTheSheetStopsTheStayAndReportsTheClose) {
    auto hub = KestradBrowser::sharedInstance();
    hub->setLandingInfo(std::make_shared<MivoLandingInfo>("Install", kUrl, 2000, 10));
    auto manager = std::make_shared<vt::BrowserEventRecorder>();
    hub->addBrowserEventDelegate(manager);

    launcher->open(info(ad("cpi"), false), host);
    ui->settle();
    auto sheet = std::dynamic_pointer_cast<MivoBottomSheetViewController>(root->presentedViewController());
    ASSERT_TRUE(sheet);
    std::weak_ptr<KestradBrowserViewController> screen = shownScreen();
    ASSERT_TRUE(screen.lock());
    auto presenter = screen.lock()->presenter();
    // The page finishes loading, then 0.5 s of the manual clock gives progress 500, a quarter of
    // the 2000 stay.
    TestWebEngine::of(screen.lock()->webView())->finish();
    ui->advance(0.5);
    EXPECT_EQ(presenter->progress(), 500);

    screen.lock()->dismissView();  // neither presented nor pushed: the sheet stays
    ui->settle();
    EXPECT_EQ(root->presentedViewController(), sheet);

    const Rect frame = sheet->sheetView()->frame();
    ui->tap(sheet->view(), Point{10, frame.origin.y - 10});  // above the sheet
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(manager->events.back(), "closed");
    // Closing the sheet stops the stay timer. Ten more seconds leave progress at 500, so the 2000
    // stay is never reached.
    EXPECT_FALSE(presenter->isTimerRunning());

    ui->advance(10);
    EXPECT_EQ(presenter->progress(), 500);
    EXPECT_EQ(std::count(manager->events.begin(), manager->events.end(), "landing"), 0)
        << "no reward for a stay that ended with the sheet";
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(LauncherTest, DialogsFromTheSheetGoThroughTheSheet) {
    KestradBrowser::sharedInstance()->setLandingInfo(std::make_shared<MivoLandingInfo>("Install", kUrl, 2000, 10));
    launcher->open(info(ad("cpi"), false));
    ui->settle();
    auto screen = shownScreen();
    ASSERT_TRUE(screen);
    // Clicking the reward progress view brings up the reward alert dialog, presented by the
    // browser screen itself rather than by the root.
    screen->presenter()->rewardProgressViewDidClicked();
    ui->settle();
    auto dialog = std::dynamic_pointer_cast<MivoRewardAlertDialogViewController>(screen->presentedViewController());
    ASSERT_TRUE(dialog);
    dialog->onPositiveButtonClicked();
    ui->settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<MivoBottomSheetViewController>(root->presentedViewController()))
        << "the sheet stays";

    Services::device()->setSystemVersion("17.0");
    screen->launchSKStoreProduct(*URL::parse("kestrad://appstore?itunes_item_id=1"));
    ui->settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<StoreProductViewController>(screen->presentedViewController()))
        << "the store sheet shows over the bottom sheet";
}

// A refused sheet shows and loads nothing; its landing ends, so what listens
// for it hears "closed" once.
TEST_F(LauncherTest, ARefusedSheetLoadsNoPageAndEndsItsLanding) {
    auto hub = KestradBrowser::sharedInstance();
    hub->setLandingInfo(std::make_shared<MivoLandingInfo>("Install", kUrl, 2000, 10));
    auto manager = std::make_shared<vt::BrowserEventRecorder>();
    hub->addBrowserEventDelegate(manager);
    // Presenting and then dismissing without settling leaves the root in the middle of a
    // transition, which is what makes the sheet presentation fail.
    root->present(std::make_shared<ViewController>(), false);
    RunLoop::main().runUntilIdle();
    root->dismiss(false);  // the top controller again, in its transition: a sheet now is refused

    launcher->open(info(ad("cpi"), false), host);
    // Nothing is heard inside open; the "closed" event arrives only once the run loop runs.
    EXPECT_TRUE(manager->events.empty()) << manager->events.front();
    EXPECT_FALSE(hub->hasOpenScreen());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager->events, std::vector<std::string>{"closed"}) << "nothing opened; the landing ended";
    // After the refusal neither the landing's listener nor the launcher remains registered with
    // the hub.
    EXPECT_FALSE(hub->hasBrowserEventDelegate(manager.get()));
    EXPECT_FALSE(hub->hasBrowserEventDelegate(launcher.get()));
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(LauncherTest, OpeningOffTheMainThreadEndsTheProcessInCheckedBuilds) {
    if (!kMainThreadChecks) GTEST_SKIP() << "the main-thread check is compiled out of release builds";
    // The "threadsafe" death-test style runs the death statement in a freshly started child
    // process, which gtest advises when threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto click = info(nullptr, false);
    // open runs on a second thread, joined inside the death statement; the expected message is
    // matched as a regular expression against the child's error output.
    EXPECT_DEATH(std::thread([&] { launcher->open(click, host); }).join(),
                 "VLTDefaultLauncher::open called off the main thread");
}
