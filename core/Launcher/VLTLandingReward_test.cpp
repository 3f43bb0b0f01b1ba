// The landing reward road end to end: the real landing reward manager,
// attached as the native interactor attaches it, then the default launcher,
// the browser hub, the browser screen and its presenter, on the manual clock,
// with the event reward request against a loopback server.

#include <velotra/core/Ad/Reward/VLTLandingRewardManager.h>
#include <velotra/core/BridgePoint/VLTBridgePointViewController.h>
#include <velotra/core/Lib/Point/MivoPointUseCase.h>
#include <velotra/core/Launcher/VLTDefaultLauncher.h>
#include <velotra/core/Launcher/VLTLaunchInfo.h>
#include <velotra/core/Launcher/VLTLauncherEventDelegate.h>
#include <velotra/core/Lib/BottomSheet/MivoBottomSheetViewController.h>
#include <velotra/core/Lib/Event/MivoEventProvider.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowser.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewController.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/Visibility.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestWebEngine.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/BrowserTestSupport.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/PointTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;
using vt::TestWebEngine;

namespace {

class LandingRewardRoadTest : public ::testing::Test, public vt::ScreenHarness {
protected:
    void SetUp() override {
        server.on("GET", "/track");
        server.on("GET", "/status").respondJson(200, Json{{"reward_status", "success"}});
    }

    // An ad of `revenueType` whose "landed" event pays 7 points for a 2 s stay.
    std::shared_ptr<VLTAd> ad(const char* revenueType) {
        Json event = {{"event_type", "landed"},
                      {"tracking_urls", {server.url("/track")}},
                      {"reward",
                       {{"amount", 7},
                        {"status", "receivable"},
                        {"status_check_url", server.url("/status")},
                        {"extra", {{"minimum_stay_duration", 2}}}}}};
        return std::make_shared<VLTAd>(Json{{"id", 11},
                                            {"revenue_type", revenueType},
                                            {"creative", {{"type", "NATIVE"}, {"title", "Spring sale"}}},
                                            {"events", {event}}},
                                       "unit", Clock::WallTime{});
    }

    // The click: the manager attached with one text of the landing's address,
    // then the launcher opened with another text of the same address.
    void click(const std::shared_ptr<VLTAd>& item) {
        manager->attach(
            "https://shop.example/landing?id=1", item, [this] { journal.push_back("start"); },
            [this](VLTRewardResult r) { journal.push_back(std::to_string(r)); });
        ASSERT_TRUE(manager->isListening());
        launcher->open(std::make_shared<VLTLaunchInfo>("HTTPS://Shop.Example:443/landing?id=1", item, nullptr, false));
        RunLoop::main().runUntilIdle();
    }

    // The browser screen the click opened (in its navigation controller).
    std::shared_ptr<KestradBrowserViewController> openedScreen() {
        auto navigation = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController())
                          : nullptr;
    }

    // How many views of `screen`'s page a tap at the page's centre reaches:
    // the front-most shown window there takes it.
    int tapsReachingThePage(const KestradBrowserViewController& screen) {
        const auto& page = screen.webView();
        const Point centre = page->convertPointTo(Point{page->bounds().midX(), page->bounds().midY()}, nullptr);
        auto front = shownWindows().back();
        auto hit = front->hitTest(front->convertPointFrom(centre, nullptr));
        return hit && hit->isDescendantOf(*page) ? 1 : 0;
    }

    // The stay's first 0.5 s on a finished page, then `cover` for 5 s: no time
    // is counted and nothing is claimed; once `uncover` ran, the tick after it
    // credits nothing and the stay is claimed once it was seen for its length.
    void stayUnder(const std::function<void(KestradBrowserViewController&)>& cover, const std::function<void()>& uncover) {
        click(ad("cpc"));
        auto screen = openedScreen();
        ASSERT_TRUE(screen);
        TestWebEngine::of(screen->webView())->finish();
        advance(0.5);
        ASSERT_EQ(screen->presenter()->progress(), 500);
        cover(*screen);
        settle();
        advance(5);
        vt::pumpFor(std::chrono::milliseconds(30));
        EXPECT_EQ(screen->presenter()->progress(), 500) << "nothing counted while covered";
        EXPECT_EQ(tapsReachingThePage(*screen), 0);
        EXPECT_TRUE(journal.empty());
        EXPECT_EQ(server.requestCount(), 0u);
        uncover();
        settle();
        advance(0.25);
        EXPECT_EQ(screen->presenter()->progress(), 500) << "time partly covered is not credited";
        advance(1.5);
        ASSERT_TRUE(vt::pumpUntil([&] { return journal.size() >= 2; }));
        EXPECT_EQ(journal, (std::vector<std::string>{"start", "0"}));
    }

    // The application leaves (`leave`) before the click: 5 s on the finished
    // page count nothing; back (`comeBack`), the stay is claimed once it has
    // been seen for its length.
    void stayMadeAway(void (*leave)(Application&), void (*comeBack)(Application&)) {
        leave(*Application::shared());
        settle();
        click(ad("cpc"));
        auto screen = openedScreen();
        ASSERT_TRUE(screen);
        TestWebEngine::of(screen->webView())->finish();
        advance(5);
        vt::pumpFor(std::chrono::milliseconds(30));
        EXPECT_EQ(screen->presenter()->progress(), 0);
        EXPECT_TRUE(journal.empty());
        EXPECT_EQ(server.requestCount(), 0u);
        comeBack(*Application::shared());
        advance(2);
        ASSERT_TRUE(vt::pumpUntil([&] { return journal.size() >= 2; }));
        EXPECT_EQ(journal, (std::vector<std::string>{"start", "0"}));
    }

    std::size_t requestsTo(const std::string& path) const {
        const auto all = server.requests();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; }));
    }

    vt::LoopbackServer server;
    MivoEventProvider events{VLTRequest::requestWithoutBaseUrl()};
    std::shared_ptr<VLTLandingRewardManager> manager =
        std::make_shared<VLTLandingRewardManager>(events.getMivoRequestEventRewardUseCase());
    std::shared_ptr<VLTDefaultLauncher> launcher = std::make_shared<VLTDefaultLauncher>();
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(LandingRewardRoadTest, AStayInTheFullScreenBrowserRequestsTheRewardOnce) {
    click(ad("cpc"));
    auto navigation = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->landingInfo()->title(), "Spring sale") << "the click's own landing is shown";
    EXPECT_EQ(screen->landingInfo()->reward(), 7);

    TestWebEngine::of(screen->webView())->finish();
    vt::advanceSeconds(1.75);
    EXPECT_TRUE(journal.empty());
    vt::advanceSeconds(0.25);  // the stay is complete
    ASSERT_TRUE(vt::pumpUntil([&] { return journal.size() >= 2; }));
    vt::pumpFor(std::chrono::milliseconds(30));
    vt::advanceSeconds(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "0"}));
    EXPECT_EQ(requestsTo("/track"), 1u);
    EXPECT_EQ(requestsTo("/status"), 1u);
}

TEST_F(LandingRewardRoadTest, ASheetClosedBeforeTheStayReportsClosedAndRequestsNothing) {
    click(ad("cpi"));
    auto sheet = std::dynamic_pointer_cast<MivoBottomSheetViewController>(root->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_FALSE(sheet->children().empty());
    auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(sheet->children().front());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->landingInfo()->reward(), 7);
    TestWebEngine::of(screen->webView())->finish();
    vt::advanceSeconds(1);

    sheet->view()->layoutIfNeeded();
    window->tap(sheet->view()->convertPointTo(Point{10, sheet->sheetView()->frame().origin.y - 10}, window.get()));  // above the sheet
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    vt::advanceSeconds(5);
    vt::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(journal, std::vector<std::string>{"3"});
    EXPECT_FALSE(manager->isListening());
    EXPECT_EQ(server.requestCount(), 0u);
}

// The launcher keeps the hub's landing (and with it the listeners attached for
// the click) when the launch URL is another text of the same address.
TEST_F(LandingRewardRoadTest, OneAddressWrittenTwoWaysIsOneLanding) {
    struct Case {
        const char* attached;
        const char* launched;
        bool same;
    } cases[] = {
        {"https://Shop.Example/c?id=1", "HTTPS://shop.example/c?id=1", true},
        {"https://shop.example:443/c", "https://shop.example/c", true},
        {"http://shop.example:80", "http://shop.example/", true},
        {"https://shop.example/%7euser/a%2fb?q=%e2%82%ac", "https://shop.example/~user/a%2Fb?q=%E2%82%AC", true},
        {"https://u%3a@shop.example/", "https://u%3A@Shop.example:443/", true},
        {"https://shop.example:8443/c", "https://shop.example/c", false},
        {"http://shop.example/c", "https://shop.example/c", false},
        {"https://shop.example/C", "https://shop.example/c", false},
        {"https://shop.example/c?id=1&x=2", "https://shop.example/c?x=2&id=1", false},
        {"https://shop.example/a%2Fb", "https://shop.example/a/b", false},
        {"https://shop.example/c#top", "https://shop.example/c", false},
        {"https://a@shop.example/", "https://shop.example/", false},
        {"https://shop.example/a b", "https://shop.example/a%20b", false},  // not a URL: texts compared
    };
    auto hub = KestradBrowser::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attached) + " / " + c.launched);
        auto attached = std::make_shared<MivoLandingInfo>("This ad", c.attached, 2000, 7);
        hub->setLandingInfo(attached);
        auto listener = std::make_shared<vt::BrowserEventRecorder>();
        hub->addBrowserEventDelegate(listener);
        launcher->open(std::make_shared<VLTLaunchInfo>(c.launched, nullptr, nullptr, false));
        EXPECT_EQ(hub->landingInfo() == attached, c.same);
        EXPECT_EQ(hub->hasBrowserEventDelegate(listener.get()), c.same);
        root->dismiss(false);
        RunLoop::main().runUntilIdle();
    }
}

// A landing that can never report (it left the app, or no browser could be
// shown) ends the manager's listening with one "closed" result, unregisters
// it, and lets go of its callbacks (which hold the clicked view's presenter).
TEST_F(LandingRewardRoadTest, ALandingThatCanNeverReportEndsWithOneClosedResult) {
    enum Road { External, RefusedSheet, RefusedBrowser, NoTopController };
    struct Case {
        const char* name;
        Road road;
        const char* revenueType;
    } cases[] = {
        {"external browser", External, "cpc"},
        {"refused sheet", RefusedSheet, "cpi"},
        {"refused full-screen browser", RefusedBrowser, "cpc"},
        {"no top controller", NoTopController, "cpc"},
    };
    auto hub = KestradBrowser::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        auto held = std::make_shared<int>(0);  // stands for what the callbacks hold
        std::weak_ptr<int> heldWeak = held;
        auto item = ad(c.revenueType);
        manager->attach("https://shop.example/landing?id=1", item, [held] {},
                        [this, held](VLTRewardResult r) { journal.push_back(std::to_string(r)); });
        held.reset();
        ASSERT_TRUE(manager->isListening());
        if (c.road == RefusedSheet || c.road == RefusedBrowser) {
            root->present(std::make_shared<ViewController>(), false);
            RunLoop::main().runUntilIdle();
            root->dismiss(false);  // the top controller in its transition: a presentation now is refused
        } else if (c.road == NoTopController) {
            window->setRootViewController(nullptr);
            Application::shared()->setKeyWindow(nullptr);
        }
        launcher->open(std::make_shared<VLTLaunchInfo>("HTTPS://Shop.Example:443/landing?id=1", item, nullptr,
                                                       c.road == External));
        RunLoop::main().runUntilIdle();
        vt::advanceSeconds(5);
        EXPECT_EQ(journal, std::vector<std::string>{"3"});
        EXPECT_FALSE(manager->isListening());
        EXPECT_EQ(hub->browserEventDelegateCount(), 0u);
        EXPECT_TRUE(heldWeak.expired()) << "the manager still holds the click's callbacks";
        EXPECT_EQ(launcher->launchInfo(), nullptr) << "the launcher still holds the click's ad";
        EXPECT_EQ(root->presentedViewController(), nullptr);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

// A second attach while the first still waits for its landing ends the first
// with "closed": every click hears one result.
TEST_F(LandingRewardRoadTest, AnAttachThatReplacesAWaitingOneEndsItAsClosed) {
    auto item = ad("cpc");
    manager->attach("https://shop.example/a", item, nullptr, [this](VLTRewardResult r) { journal.push_back("first " + std::to_string(r)); });
    manager->attach("https://shop.example/b", item, nullptr, [this](VLTRewardResult r) { journal.push_back("second " + std::to_string(r)); });
    EXPECT_TRUE(journal.empty()) << "never from inside the attach";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(journal, std::vector<std::string>{"first 3"});
    EXPECT_TRUE(manager->isListening());
    manager->didBrowserClosed();
    EXPECT_EQ(journal, (std::vector<std::string>{"first 3", "second 3"}));
}

// The host replaces the window's root while the browser shows and lets the
// old one go: the browser never disappears, and parts of it (its view tree,
// the guide card's button target) outlive it. Its landing ends once, as
// closed, and the stay shown on the page pays nothing.
TEST_F(LandingRewardRoadTest, ABrowserFreedWithoutDisappearingClosesItsLandingOnce) {
    for (const bool pageShown : {false, true}) {
        SCOPED_TRACE(pageShown ? "page shown" : "loading");
        journal.clear();
        auto item = ad("cpc");
        click(item);
        auto navigation = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
        ASSERT_TRUE(navigation);
        auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController());
        ASSERT_TRUE(screen);
        std::weak_ptr<KestradBrowserViewController> screenWeak = screen;
        auto keptPart = screen->rewardGuideView();  // something holds on to a part
        if (pageShown) TestWebEngine::of(screen->webView())->finish();
        navigation.reset();
        screen.reset();

        auto host = std::make_shared<ViewController>();
        window->setRootViewController(host);
        root = host;
        settle();
        ASSERT_TRUE(screenWeak.expired());
        advance(5);
        vt::pumpFor(std::chrono::milliseconds(30));
        EXPECT_EQ(journal, std::vector<std::string>{"3"});
        EXPECT_EQ(KestradBrowser::sharedInstance()->browserEventDelegateCount(), 0u);
        EXPECT_EQ(launcher->launchInfo(), nullptr) << "the launcher still holds the click's ad";
        EXPECT_EQ(requestsTo("/track"), 0u);
    }
}

// A full-screen screen over the browser and gone again: the landing goes on,
// and the stay completed after it is claimed.
TEST_F(LandingRewardRoadTest, AStayCompletedAfterACoverIsClaimed) {
    click(ad("cpc"));
    auto navigation = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    TestWebEngine::of(screen->webView())->finish();
    advance(1);
    auto cover = std::make_shared<ViewController>();
    cover->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    navigation->present(cover, false);
    settle();
    advance(5);
    EXPECT_TRUE(journal.empty()) << "nothing heard at the cover";
    cover->dismiss(false);
    settle();
    advance(1);
    ASSERT_TRUE(vt::pumpUntil([&] { return journal.size() >= 2; }));
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "0"}));
}

// The application in the background: the stay waits, and is claimed once
// the user is back and has stayed.
TEST_F(LandingRewardRoadTest, NoStayCountsInTheBackground) {
    click(ad("cpc"));
    auto navigation = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController());
    TestWebEngine::of(screen->webView())->finish();
    enterBackground();
    advance(10);
    vt::pumpFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(server.requestCount(), 0u);
    enterForeground();
    advance(2);
    ASSERT_TRUE(vt::pumpUntil([&] { return journal.size() >= 2; }));
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "0"}));
}

// A double tap: two clicks in one turn. The second opens nothing and ends at
// once (the reward as closed, the launch as failed); the first browser's stay
// is claimed.
TEST_F(LandingRewardRoadTest, ASecondClickWhileTheBrowserIsOnItsWayOpensNothing) {
    struct Host : VLTLauncherEventDelegate {
        std::vector<std::string> heard;
        void didOpeningExternalBrowserResponse(VLTLauncher&, const std::shared_ptr<VLTLaunchInfo>&) override {
            heard.push_back("external");
        }
        void didLandingFailureResponse(VLTLauncher&, const std::shared_ptr<VLTLaunchInfo>& info, int status) override {
            heard.push_back("failure " + std::to_string(status) + " " + info->url());
        }
        void didLandingSucceededResponse(VLTLauncher&, const std::shared_ptr<VLTLaunchInfo>& info) override {
            heard.push_back("succeeded " + info->url());
        }
    };
    auto host = std::make_shared<Host>();
    auto item = ad("cpc");
    for (const char* url : {"https://shop.example/landing?id=1", "https://shop.example/landing?id=2"}) {
        manager->attach(
            url, item, [this] { journal.push_back("start"); },
            [this](VLTRewardResult r) { journal.push_back(std::to_string(r)); });
        launcher->open(std::make_shared<VLTLaunchInfo>(url, item, nullptr, false), host);
    }
    EXPECT_TRUE(journal.empty()) << "nothing from inside the click";
    settle();
    auto navigation = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->presentedViewController(), nullptr) << "one browser";
    EXPECT_EQ(journal, std::vector<std::string>{"3"});
    EXPECT_EQ(host->heard, std::vector<std::string>{"failure 0 https://shop.example/landing?id=2"});

    auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->landingInfo()->url(), "https://shop.example/landing?id=1");
    TestWebEngine::of(screen->webView())->finish();
    advance(2);
    ASSERT_TRUE(vt::pumpUntil([&] { return journal.size() >= 3; }));
    EXPECT_EQ(journal, (std::vector<std::string>{"3", "start", "0"}));
    EXPECT_EQ(host->heard.back(), "succeeded https://shop.example/landing?id=1");
}

// Covers that are not full-screen presentations hide the page all the same:
// the host's own screen in its default style on the top controller, the
// kit's points dialog there, and a second window (a passcode screen) made key
// over the app.
TEST_F(LandingRewardRoadTest, NoStayCountsUnderTheHostsDefaultStyleScreen) {
    auto hostScreen = std::make_shared<ViewController>();
    stayUnder([&](KestradBrowserViewController&) { Application::shared()->topViewController()->present(hostScreen, false); },
              [&] { hostScreen->dismiss(false); });
}

TEST_F(LandingRewardRoadTest, NoStayCountsUnderThePointsDialog) {
    auto points = std::make_shared<vt::ManualPointRepository>();
    std::shared_ptr<VLTBridgePointViewController> dialog;
    stayUnder(
        [&](KestradBrowserViewController&) {
            dialog = VLTBridgePointViewController::presentOnViewController(
                Application::shared()->topViewController(), nullptr, std::make_shared<MivoPointUseCase>(points));
            ASSERT_TRUE(dialog);
        },
        [&] { dialog->closeButtonDidClicked(); });
}

TEST_F(LandingRewardRoadTest, NoStayCountsUnderASecondWindowMadeKey) {
    auto passcode = std::make_shared<Window>(window->frame());
    passcode->setRootViewController(std::make_shared<ViewController>());
    stayUnder([&](KestradBrowserViewController&) { passcode->makeKeyAndVisible(); },
              [&] {
                  passcode->setHidden(true);
                  window->makeKeyAndVisible();
              });
}

// A browser made while the application is not active (a system alert over the
// app, or in the background) counts nothing until the application is active.
TEST_F(LandingRewardRoadTest, ABrowserMadeWhileTheAppIsInactiveWaitsForIt) {
    stayMadeAway(vt::ApplicationTestAccess::resignActive, vt::ApplicationTestAccess::becomeActive);
}

TEST_F(LandingRewardRoadTest, ABrowserMadeInTheBackgroundWaitsForTheForeground) {
    stayMadeAway(vt::ApplicationTestAccess::enterBackground, vt::ApplicationTestAccess::enterForeground);
}

// A landing page that answers with an HTTP error status is shown, but it is a
// failed page: the landing ends as a load error and nothing is claimed. After
// the first page finished, an error page leaves the stay running, as any
// failed page does.
TEST_F(LandingRewardRoadTest, AnHttpErrorPageIsAFailedPage) {
    for (int status : {404, 500, 503}) {
        SCOPED_TRACE(status);
        journal.clear();
        click(ad("cpc"));
        auto screen = openedScreen();
        ASSERT_TRUE(screen);
        auto engine = TestWebEngine::of(screen->webView());
        URLResponse reply;
        reply.statusCode = status;
        ASSERT_TRUE(engine->commit(reply));
        ASSERT_TRUE(engine->finish());
        advance(5);
        vt::pumpFor(std::chrono::milliseconds(30));
        EXPECT_EQ(screen->presenter()->progress(), 0);
        EXPECT_EQ(journal, std::vector<std::string>{"4"}) << "a load error";
        EXPECT_EQ(server.requestCount(), 0u) << "nothing claimed";
        EXPECT_TRUE(screen->webView()->url().has_value()) << "the error page is shown";
        screen->dismissView();
        settle();
    }

    journal.clear();
    click(ad("cpc"));
    auto screen = openedScreen();
    ASSERT_TRUE(screen);
    auto engine = TestWebEngine::of(screen->webView());
    engine->finish();
    advance(1);
    ASSERT_TRUE(engine->clickLink("https://shop.example/gone"));
    URLResponse reply;
    reply.statusCode = 404;
    engine->commit(reply);
    engine->finish();
    EXPECT_EQ(screen->presenter()->pagesCount(), 1) << "no new page";
    advance(1);
    ASSERT_TRUE(vt::pumpUntil([&] { return journal.size() >= 2; }));
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "0"}));
}
