#include <velotra/core/Lib/KestradBrowser/KestradBrowserPresenter.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Device.h>
#include <velotra/platform/Services/KeyValueStore.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/BrowserTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
using velotra::testing::TestWebEngine;
using velotra::testing::BrowserEventRecorder;

namespace {

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// Writes every screen request as one line.
struct RecordingView : KestradBrowserViewProtocol {
    std::vector<std::string> calls;
    void dismissView() override { calls.push_back("dismiss"); }
    void attachRewardProgressView() override { calls.push_back("attachBadge"); }
    void detachRewardProgressView() override { calls.push_back("detachBadge"); }
    void showRewardProgressView() override { calls.push_back("showBadge"); }
    void hideRewardProgressView() override { calls.push_back("hideBadge"); }
    void rewardProgressViewUpdateProgress(double p, double d) override {
        calls.push_back("progress " + std::to_string(static_cast<long long>(p)) + "/" +
                        std::to_string(static_cast<long long>(d)));
    }
    void showRewardCompleteAnimation() override { calls.push_back("complete"); }
    void attachRewardGuideView() override { calls.push_back("attachGuide"); }
    void detachRewardGuideView() override { calls.push_back("detachGuide"); }
    void showRewardGuideView() override { calls.push_back("showGuide"); }
    void hideRewardGuideView() override { calls.push_back("hideGuide"); }
    void showRewardGuideAndProgressView() override { calls.push_back("showGuideAndBadge"); }
    void showExitDialog(std::int64_t r, double p, double d) override { note("exitDialog", r, p, d); }
    void showExitDialogBeforePageLoaded(std::int64_t r, double d) override { note("exitDialogBeforeLoad", r, d); }
    void dismissRewardExitDialog() override { calls.push_back("dismissDialog"); }
    void showGuideDialog(std::int64_t r, double p, double d) override { note("guideDialog", r, p, d); }
    void showGuideDialogBeforePageLoaded(std::int64_t r, double d) override { note("guideDialogBeforeLoad", r, d); }
    void launchExternalBrowser(const URL& url) override { calls.push_back("external " + url.absoluteString()); }
    void launchSKStoreProduct(const URL& url) override { calls.push_back("store " + url.absoluteString()); }
    double pageSeenShare() const override { return seenShare; }
    double seenShare = 1.0;

    // "<what> <n> <n> ...", each number as a whole number.
    template <typename... Numbers>
    void note(std::string what, Numbers... numbers) {
        ((what += " " + std::to_string(static_cast<long long>(numbers))), ...);
        calls.push_back(std::move(what));
    }
};

std::string trustedHost() { return URL::parse(VLT_API_URL)->host().value(); }

class PresenterTest : public ::testing::Test {
public:
    void SetUp() override {
        // A landing opens once the kit has its provider, which binds the service origins in use.
        velotra::VelotraInternal::sharedInstance()->provider();
        ui = std::make_unique<velotra::testing::ScreenHarness>();
        Services::device()->setSystemVersion("17.0");
        webView = WebView::create(Rect{0, 0, 320, 480});
        view = std::make_shared<RecordingView>();
        events = std::make_shared<BrowserEventRecorder>();
    }

    std::shared_ptr<KestradBrowserPresenter> make(std::int64_t stay, std::int64_t reward) {
        auto info = std::make_shared<MivoLandingInfo>("Title", "https://shop.example/landing", stay, reward);
        presenter = KestradBrowserPresenter::create(view, info, events, VelotraInternal::hostFacts());
        return presenter;
    }

    // The web view reaches `url` and the presenter hears the finish.
    void finishAt(const std::string& url) {
        auto engine = TestWebEngine::of(webView);
        webView->load(URLRequest(URL::parse(url)));
        engine->finish();
        presenter->didFinishNavigation(*webView, Navigation{});
    }

    NavigationActionPolicy decide(const std::string& url, std::optional<FrameInfo> frame = FrameInfo{}) {
        NavigationAction action;
        action.request = URLRequest(URL::parse(url));
        action.targetFrame = frame;
        std::optional<NavigationActionPolicy> decision;
        presenter->decidePolicyForNavigationAction(*webView, action, [&](NavigationActionPolicy p) { decision = p; });
        EXPECT_TRUE(decision.has_value()) << url;
        return decision.value_or(NavigationActionPolicy::Allow);
    }

    // A fresh process state and a fresh set-up, for the next case of a table.
    void startAfresh() {
        ui.reset();
        velotra::testing::resetProcess();
        SetUp();
    }

    void clear() {
        view->calls.clear();
        events->events.clear();
    }

    std::unique_ptr<velotra::testing::ScreenHarness> ui;
    std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
    std::shared_ptr<BrowserEventRecorder> events = std::make_shared<BrowserEventRecorder>();
    std::shared_ptr<WebView> webView;
    std::shared_ptr<KestradBrowserPresenter> presenter;
};

}  // namespace

TEST_F(PresenterTest, ACoverPausesTheStayAndOnlyClosingEndsIt) {
    make(5000, 10);
    EXPECT_EQ(join(events->events), "opened");
    finishAt("https://shop.example/landing");
    EXPECT_TRUE(presenter->isTimerRunning());
    presenter->viewDidAppear();
    ui->advance(0.5);
    presenter->viewDidDisappear();  // covered
    ui->advance(10);
    EXPECT_EQ(presenter->progress(), 500) << "no tick while covered";
    presenter->viewDidAppear();
    ui->advance(0.5);
    EXPECT_EQ(presenter->progress(), 1000);
    EXPECT_EQ(events->count("closed"), 0u);

    presenter->viewDidClose();
    presenter->viewDidClose();
    EXPECT_FALSE(presenter->isTimerRunning());
    EXPECT_EQ(events->count("closed"), 1u) << "closed once";
    presenter->viewDidAppear();
    ui->advance(10);
    EXPECT_EQ(presenter->progress(), 1000) << "no tick after the screen closed";
}

TEST_F(PresenterTest, ThePresenterOfAScreenThatWentAwayReportsNothing) {
    make(1000, 10);
    finishAt("https://shop.example/landing");
    clear();
    presenter->screenWentAway();
    ui->advance(5);
    EXPECT_EQ(presenter->progress(), 0);
    presenter->rewardProgressViewDidClicked();
    presenter->rewardAlertDialogDidPositiveButtonClicked();
    presenter->viewDidClose();
    EXPECT_EQ(join(events->events), "");
    EXPECT_FALSE(presenter->shouldPlayRewardProgress());
}

// The navigation-action policy: URL, frame and state -> decision, events and
// screen requests.
TEST_F(PresenterTest, NavigationPolicyTable) {
    Application::shared()->registerURLScheme("myapp");
    const std::string trusted = "https://" + trustedHost();
    enum class State { Loading, Loaded, LoadedFromTrusted };
    const FrameInfo main{};
    const FrameInfo sub{false, {}};
    struct Case {
        const char* name;
        State state;
        std::string url;
        std::optional<FrameInfo> frame;
        NavigationActionPolicy expected;
        std::string events;
        std::string calls;
    };
    using P = NavigationActionPolicy;
    const std::string first = "https://shop.example/landing";
    const Case cases[] = {
        {"store link", State::Loaded, "kestrad://appstore?itunes_item_id=1", main, P::Cancel, "",
         "store kestrad://appstore?itunes_item_id=1"},
        {"store link in a sub-frame", State::Loaded, "kestrad://appstore?itunes_item_id=1", sub, P::Cancel, "",
         "store kestrad://appstore?itunes_item_id=1"},
        {"offerwall link that opens", State::Loaded, "kestrad://launchPackage?packageName=myapp://go", main,
         P::Cancel, "", ""},
        // The kit's own links never leave the kit.
        {"offerwall link that fails", State::Loaded, "kestrad://launchPackage?packageName=https://x.example", main,
         P::Cancel, "", ""},
        {"offerwall check of an app not installed", State::Loaded, "kestrad://checkInstall?packageName=otherapp://x",
         main, P::Cancel, "", ""},
        {"offerwall link with a script", State::Loading, "kestrad://launchPackage?packageName=javascript:alert(1)",
         main, P::Cancel, "", ""},
        {"offerwall link naming the kit's scheme", State::Loaded,
         "kestrad://launchPackage?packageName=kestrad://checkInstall", main, P::Cancel, "", ""},
        {"unknown kit link, any letter case", State::Loaded, "KESTRAD://other", main, P::Cancel, "", ""},
        {"sub-frame anywhere", State::Loaded, "https://ads.other.example/frame", sub, P::Allow, "", ""},
        {"new window", State::Loaded, "https://other.example/", std::nullopt, P::Allow, "", ""},
        {"loading: any http page", State::Loading, "http://any.example/", main, P::Allow, "url http://any.example/",
         "attachBadge, attachGuide, showGuideAndBadge"},
        {"loading: app link closes the browser", State::Loading, "myapp://open", main, P::Cancel,
         "url myapp://open, deepLink", "dismiss, external myapp://open"},
        {"loaded: app link opens outside, browser stays", State::Loaded, "myapp://open", main, P::Cancel,
         "url myapp://open", "external myapp://open"},
        {"loading: app link nobody opens is cancelled", State::Loading, "otherapp://open", main, P::Cancel,
         "url otherapp://open", ""},
        {"loaded: same host", State::Loaded, "https://shop.example/page2", main, P::Allow,
         "url https://shop.example/page2", "attachBadge, attachGuide, showGuideAndBadge"},
        {"loaded: other host leaves the app", State::Loaded, "https://other.example/", main, P::Cancel,
         "url https://other.example/", "external https://other.example/"},
        {"loaded: trusted origin", State::Loaded, trusted + "/offer", main, P::Allow, "url " + trusted + "/offer",
         "attachBadge, attachGuide, showGuideAndBadge"},
        {"loaded: trusted origin, other case", State::Loaded, "https://" + [] {
             std::string h = trustedHost();
             for (auto& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return h;
         }() + "/x",
         main, P::Allow, "*", "attachBadge, attachGuide, showGuideAndBadge"},
        {"attack: trusted host as a prefix of another host", State::Loaded,
         trusted + ".attacker.example/", main, P::Cancel, "url " + trusted + ".attacker.example/",
         "external " + trusted + ".attacker.example/"},
        {"attack: trusted host as user info", State::Loaded, trusted + "@attacker.example/", main, P::Cancel,
         "url " + trusted + "@attacker.example/", "external " + trusted + "@attacker.example/"},
        {"attack: trusted host over http", State::Loaded, "http://" + trustedHost() + "/", main, P::Cancel, "*",
         "external http://" + trustedHost() + "/"},
        {"attack: trusted host on another port", State::Loaded, trusted + ":8443/", main, P::Cancel, "*",
         "external " + trusted + ":8443/"},
        {"from a trusted page anywhere is trusted", State::LoadedFromTrusted, "https://elsewhere.example/", main,
         P::Allow, "*", "attachBadge, attachGuide, showGuideAndBadge"},
        {"file scheme after load", State::Loaded, "file:///etc/passwd", main, P::Cancel, "url file:///etc/passwd",
         "external file:///etc/passwd"},
        {"file scheme while loading is cancelled", State::Loading, "file:///etc/passwd", main, P::Cancel,
         "url file:///etc/passwd", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        Application::shared()->registerURLScheme("myapp");
        make(5000, 10);
        if (c.state != State::Loading) finishAt(first);
        if (c.state == State::LoadedFromTrusted) finishAt(trusted + "/wall");
        clear();
        EXPECT_EQ(decide(c.url, c.frame), c.expected);
        if (c.events != "*") {
            EXPECT_EQ(join(events->events), c.events);
        }
        EXPECT_EQ(join(view->calls), c.calls);
        for (const auto& opened : Application::shared()->openedURLs()) {
            EXPECT_NE(opened.rfind("kestrad:", 0), 0u) << "handed to the system: " << opened;
        }
    }
}

TEST_F(PresenterTest, PreviousUrlMustBeOfTheTrustedOriginNotJustStartWithIt) {
    make(5000, 10);
    finishAt("https://shop.example/landing");
    finishAt("https://shop.example/");
    EXPECT_FALSE(presenter->isUrlFromTrustedDomain(*URL::parse("https://elsewhere.example/")));
    finishAt("https://" + trustedHost() + ".attacker.example/");  // reached only through the policy's first-page rule
    EXPECT_FALSE(presenter->isUrlFromTrustedDomain(*URL::parse("https://elsewhere.example/")));
}

TEST_F(PresenterTest, TrustsTheServiceOriginsInUseAndTheInquiryPage) {
    // The services moved to another server: the browser trusts the origins the
    // request layer sends its credentials to, no longer the build's hosts.
    velotra::testing::ServiceEnvironment services("http://127.0.0.1:8089");
    velotra::testing::resetProcess();  // the next provider reads these addresses
    velotra::VelotraInternal::sharedInstance()->provider();
    const struct {
        std::string url;
        bool trusted;
    } cases[] = {
        {"http://127.0.0.1:8089/offer", true},
        {"https://127.0.0.1:8089/offer", false},
        {"http://127.0.0.1:8090/offer", false},
        {"http://127.0.0.1:8089@attacker.example/", false},
        {"http://127.0.0.1:8089/offerwall/inquiry?is_first_page=1", true},
        {std::string(INQUIRY_URL) + "?is_first_page=1", false},  // the inquiry page moved with the services
        {VLT_API_URL, false},
    };
    make(5000, 10);
    for (const auto& c : cases) {
        const auto url = URL::parse(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(presenter->isTrustedOrigin(*url), c.trusted) << c.url;
    }
}

// The inquiry page is read at each check, not when the presenter is made.
TEST_F(PresenterTest, TrustsTheInquiryPageOfTheConfigurationCurrentThen) {
    velotra::testing::ServiceEnvironment services("http://127.0.0.1:8089");
    velotra::testing::resetProcess();  // the next provider reads these addresses
    make(5000, 10);
    const auto betaPage = URL::parse(std::string(INQUIRY_URL_BETA) + "?is_first_page=1");
    ASSERT_TRUE(betaPage);
    EXPECT_FALSE(presenter->isTrustedOrigin(*betaPage));
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1", 0, false));
    EXPECT_TRUE(presenter->isTrustedOrigin(*betaPage));
}

TEST_F(PresenterTest, RewardWidgetsFollowRewardStayAndOnboarding) {
    struct Case {
        std::int64_t reward;
        std::int64_t stay;
        bool onboarded;
        const char* calls;
    } cases[] = {
        {10, 5000, false, "attachBadge, attachGuide, showGuideAndBadge"},
        {10, 5000, true, "attachBadge, showBadge"},
        {0, 5000, false, "detachBadge, detachGuide"},
        {-5, 5000, false, "detachBadge, detachGuide"},
        {10, 0, false, "detachBadge, detachGuide"},
    };
    for (const auto& c : cases) {
        startAfresh();
        if (c.onboarded) KeyValueStore::standard()->set(KestradBrowserPresenter::kOnboardingKey, true);
        make(c.stay, c.reward);
        decide("https://shop.example/landing");
        EXPECT_EQ(join(view->calls), c.calls) << c.reward << " " << c.stay;
    }
}

TEST_F(PresenterTest, NewWindowOpensOutsideAndNeverCreatesAWebView) {
    make(5000, 10);
    NavigationAction action;
    action.request = URLRequest(URL::parse("https://popup.example/"));
    action.targetFrame = std::nullopt;
    EXPECT_EQ(presenter->createWebView(*webView, nullptr, action, {}), nullptr);
    action.request = URLRequest(std::nullopt);
    EXPECT_EQ(presenter->createWebView(*webView, nullptr, action, {}), nullptr);
    EXPECT_EQ(join(view->calls), "external https://popup.example/");
}

TEST_F(PresenterTest, FinishAndFailureEvents) {
    make(5000, 10);
    presenter->didFinishNavigation(*webView, Navigation{});  // nothing committed yet: ignored
    EXPECT_FALSE(presenter->isPageLoaded());
    EXPECT_FALSE(presenter->isTimerRunning());

    finishAt("https://shop.example/a");
    finishAt("https://shop.example/a");  // same URL: not a new page
    finishAt("https://shop.example/b");
    finishAt("https://shop.example/a");  // back to the first: new again
    EXPECT_EQ(presenter->pagesCount(), 3);
    EXPECT_EQ(presenter->progress(), 1000) << "page bonus once, at the second new page";
    EXPECT_EQ(presenter->firstLandingUrl()->absoluteString(), "https://shop.example/a");
    presenter->didFailNavigation(*webView, Navigation{}, Error{"d", 1, "m"});
    EXPECT_EQ(join(events->events), "opened, pageLoaded, pageLoaded, pageLoaded")
        << "a page failing after the landing page finished is no load error";
    EXPECT_TRUE(presenter->isTimerRunning()) << "the stay counts on";
}

// A bonus is stay time: it is credited only while a person can see the
// page and the stay counts, as a tick's 250 ms are.
TEST_F(PresenterTest, BonusesAreCreditedOnlyWhileThePageCanBeSeen) {
    struct Case {
        const char* name;
        double seenShare;   // of the page as the bonus comes
        bool dialogShown;   // the exit dialog over the page
        std::int64_t expected;
    };
    const Case cases[] = {
        {"seen", 1.0, false, 2000},
        {"half seen", 0.5, false, 2000},
        {"under half", 0.49, false, 0},
        {"covered", 0.0, false, 0},
        {"under the exit dialog", 1.0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        make(10000, 10);
        finishAt("https://shop.example/a");
        view->seenShare = c.seenShare;
        if (c.dialogShown) presenter->navigationBackButtonDidClick();
        presenter->webViewDidScroll(501, 1000, 500);  // scrolled to the end
        finishAt("https://shop.example/b");           // the second new page
        EXPECT_EQ(presenter->progress(), c.expected);
    }

    // A scroll to the end nobody saw leaves the bonus to one that is seen;
    // the second page's bonus is only that page's.
    startAfresh();
    make(10000, 10);
    finishAt("https://shop.example/a");
    view->seenShare = 0;
    presenter->webViewDidScroll(501, 1000, 500);
    finishAt("https://shop.example/b");
    view->seenShare = 1;
    finishAt("https://shop.example/c");
    EXPECT_EQ(presenter->progress(), 0);
    presenter->webViewDidScroll(501, 1000, 500);
    EXPECT_EQ(presenter->progress(), 1000);
    EXPECT_TRUE(presenter->isScrollFinished());
}

TEST_F(PresenterTest, ALoadErrorBeforeTheFirstPageEndsTheLanding) {
    make(1000, 10);
    presenter->didFailNavigation(*webView, Navigation{}, Error{"d", 1, "m"});
    presenter->didFailNavigation(*webView, Navigation{}, Error{"d", 1, "m"});
    EXPECT_EQ(join(events->events), "opened, loadError");
    EXPECT_EQ(join(view->calls), "detachBadge, detachGuide");
    clear();
    EXPECT_EQ(decide("https://shop.example/landing"), NavigationActionPolicy::Allow);
    finishAt("https://shop.example/landing");  // a retry loads: the landing is over all the same
    ui->advance(5);
    EXPECT_EQ(presenter->progress(), 0);
    EXPECT_EQ(events->count("landing"), 0u);
    EXPECT_EQ(view->calls.front(), "detachBadge") << "no badge for a stay that pays nothing";
}

TEST_F(PresenterTest, StayTimingOnTheManualClock) {
    make(1500, 10);
    ui->advance(2);
    EXPECT_EQ(presenter->progress(), 0) << "no timer before the first finish";

    finishAt("https://shop.example/a");
    clear();
    ui->advance(0.25);
    EXPECT_EQ(presenter->progress(), 250);
    EXPECT_EQ(join(view->calls), "progress 250/1500");

    presenter->webViewDidScroll(100, 1000, 500);  // not at the end
    presenter->webViewDidScroll(501, 1000, 500);  // past the end: bonus
    presenter->webViewDidScroll(900, 1000, 500);  // bonus only once
    EXPECT_EQ(presenter->progress(), 1250);
    EXPECT_TRUE(presenter->isScrollFinished());
    finishAt("https://shop.example/b");  // second new page: 1000 more, reaching the stay
    EXPECT_EQ(presenter->progress(), 2250);
    EXPECT_EQ(std::count(events->events.begin(), events->events.end(), "landing"), 0)
        << "a bonus completes only at the next tick";

    clear();
    ui->advance(0.25);
    EXPECT_EQ(join(view->calls), "progress 2500/1500, complete, hideGuide");
    EXPECT_EQ(join(events->events), "landing");
    EXPECT_FALSE(presenter->isTimerRunning());
    ui->advance(5);
    EXPECT_EQ(presenter->progress(), 2500);
}

// The stay counts while at least half of the page can be seen, and a tick
// credits only an interval the page was seen at both ends of.
TEST_F(PresenterTest, TheStayCountsOnlyWhileThePageCanBeSeen) {
    make(5000, 10);
    finishAt("https://shop.example/a");
    ui->advance(0.25);
    EXPECT_EQ(presenter->progress(), 250);
    view->seenShare = 0.49;
    ui->advance(1);
    EXPECT_EQ(presenter->progress(), 250);
    EXPECT_TRUE(presenter->isTimerRunning()) << "it asks at every tick";
    EXPECT_FALSE(presenter->isStayCounting());
    view->seenShare = 0.5;
    ui->advance(0.25);
    EXPECT_EQ(presenter->progress(), 250) << "unseen at the interval's start";
    ui->advance(0.25);
    EXPECT_EQ(presenter->progress(), 500);
    EXPECT_TRUE(presenter->isStayCounting());

    // Unseen when the tick starts again (after a dialog) costs that tick.
    presenter->rewardProgressViewDidClicked();
    view->seenShare = 0;
    presenter->rewardAlertDialogDidPositiveButtonClicked();
    view->seenShare = 1;
    ui->advance(0.25);
    EXPECT_EQ(presenter->progress(), 500);
    ui->advance(0.25);
    EXPECT_EQ(presenter->progress(), 750);
}

// A main-frame reply of 400 or more is a failed page: before the first
// finished page it ends the landing; after it, the stay counts on and the
// error page is no new page.
TEST_F(PresenterTest, AnHttpErrorReplyIsAFailedPage) {
    auto reply = [&](int status, bool mainFrame = true) {
        NavigationResponse response;
        response.response.statusCode = status;
        response.isForMainFrame = mainFrame;
        presenter->decidePolicyForNavigationResponse(*webView, response, [](NavigationResponsePolicy p) {
            EXPECT_EQ(p, NavigationResponsePolicy::Allow) << "the page is still shown";
        });
    };
    for (int status : {400, 404, 500, 503}) {
        SCOPED_TRACE(status);
        startAfresh();
        make(1000, 10);
        reply(status);
        finishAt("https://shop.example/a");
        EXPECT_FALSE(presenter->isPageLoaded());
        EXPECT_EQ(join(events->events), "opened, loadError");
        ui->advance(2);
        EXPECT_EQ(presenter->progress(), 0);
    }

    startAfresh();
    make(5000, 10);
    reply(404, /*mainFrame=*/false);  // a frame's error is not the page's
    reply(399);
    finishAt("https://shop.example/a");
    reply(404);
    finishAt("https://shop.example/b");
    reply(200);
    finishAt("https://shop.example/a");
    EXPECT_EQ(join(events->events), "opened, pageLoaded");
    EXPECT_EQ(presenter->pagesCount(), 1);
    EXPECT_TRUE(presenter->isTimerRunning()) << "the stay counts on";
}

TEST_F(PresenterTest, StayReachedExactlyOnTheTickAndZeroStayOnTheFirstTick) {
    make(750, 10);
    finishAt("https://shop.example/a");
    ui->advance(0.5);
    EXPECT_TRUE(events->events.back() != "landing");
    ui->advance(0.25);
    EXPECT_EQ(events->events.back(), "landing");

    startAfresh();
    make(0, 10);
    finishAt("https://shop.example/a");
    clear();
    ui->advance(0.25);
    EXPECT_EQ(join(events->events), "landing");
    EXPECT_EQ(join(view->calls), "progress 250/0, complete, hideGuide");
}

TEST_F(PresenterTest, ScrollBeforeAnyPageHidesNothingAndEarnsNothing) {
    make(5000, 10);
    presenter->webViewDidScroll(900, 1000, 500);
    EXPECT_EQ(presenter->progress(), 0);
    EXPECT_TRUE(view->calls.empty());
    finishAt("https://shop.example/a");
    presenter->webViewDidScroll(0, 1000, 500);
    EXPECT_EQ(join(view->calls), "hideGuide");
}

TEST_F(PresenterTest, ExitDialogStopsTheTimerAndStayRestartsIt) {
    make(5000, 10);
    presenter->navigationBackButtonDidClick();  // before any page
    EXPECT_EQ(join(view->calls), "exitDialogBeforeLoad 10 5000");
    EXPECT_TRUE(presenter->isDialogShown());
    clear();
    presenter->rewardAlertDialogDidPositiveButtonClicked();  // stay: only closes the dialog
    EXPECT_EQ(join(view->calls), "dismissDialog");
    ui->advance(2);
    EXPECT_EQ(presenter->progress(), 0) << "no stay before the first finished page";
    EXPECT_FALSE(presenter->isTimerRunning());
    finishAt("https://shop.example/a");
    EXPECT_EQ(presenter->progress(), 0) << "the first finish credits nothing";
    ui->advance(0.5);
    EXPECT_EQ(presenter->progress(), 500);

    clear();
    presenter->navigationBackButtonDidClick();
    EXPECT_EQ(join(view->calls), "exitDialog 10 500 5000");
    EXPECT_FALSE(presenter->isTimerRunning());
    ui->advance(2);
    EXPECT_EQ(presenter->progress(), 500);

    clear();
    presenter->rewardAlertDialogDidNegativeButtonClicked();  // leave
    EXPECT_EQ(join(view->calls), "dismissDialog, dismiss");
}

TEST_F(PresenterTest, GuideDialogPausesTheStayAndItsConfirmCreditsNothing) {
    make(5000, 10);
    finishAt("https://shop.example/a");
    ui->advance(0.25);
    presenter->rewardProgressViewDidClicked();
    EXPECT_EQ(view->calls.back(), "guideDialog 10 250 5000");
    ui->advance(1);
    EXPECT_EQ(presenter->progress(), 250) << "no time while the dialog shows";
    EXPECT_FALSE(presenter->isTimerRunning());

    presenter->rewardAlertDialogDidPositiveButtonClicked();
    presenter->rewardAlertDialogDidPositiveButtonClicked();  // a second tap as the dialog goes
    EXPECT_EQ(presenter->progress(), 250) << "the confirm credits nothing";
    ui->advance(0.2);
    EXPECT_EQ(presenter->progress(), 250) << "a resumed stay counts a whole tick from the confirm";
    ui->advance(0.05);
    EXPECT_EQ(presenter->progress(), 500);
}

TEST_F(PresenterTest, BackClosesAtOnceWithoutRewardOrAfterTheStay) {
    struct Case {
        std::int64_t reward;
        std::int64_t stay;
    } cases[] = {{0, 5000}, {-1, 5000}, {10, 0}};
    for (const auto& c : cases) {
        startAfresh();
        make(c.stay, c.reward);
        presenter->navigationBackButtonDidClick();
        EXPECT_EQ(join(view->calls), "dismiss") << c.reward << " " << c.stay;
        EXPECT_FALSE(presenter->isDialogShown());
    }
}

TEST_F(PresenterTest, StayIsReportedOnceEvenWhenTheTimerIsStartedAgain) {
    make(250, 10);
    finishAt("https://shop.example/a");
    ui->advance(0.25);
    presenter->rewardProgressViewDidClicked();
    presenter->rewardAlertDialogDidPositiveButtonClicked();
    presenter->viewDidDisappear();
    presenter->viewDidAppear();
    ui->advance(1);
    EXPECT_EQ(std::count(events->events.begin(), events->events.end(), "landing"), 1);
    EXPECT_FALSE(presenter->isTimerRunning());
}

TEST_F(PresenterTest, OnboardingIsRememberedAcrossPresenters) {
    make(5000, 10);
    EXPECT_TRUE(presenter->isNeededOnboarding());
    presenter->rewardGuideViewDidPositiveButtonClicked();
    EXPECT_EQ(join(view->calls), "hideGuide");

    auto other = KestradBrowserPresenter::create(view, std::make_shared<MivoLandingInfo>("T", "https://x.example", 5000, 10),
                                                 events, VelotraInternal::hostFacts());
    EXPECT_FALSE(other->isNeededOnboarding());
    EXPECT_TRUE(KeyValueStore::standard()->boolValue(KestradBrowserPresenter::kOnboardingKey));
}

TEST_F(PresenterTest, AbsentLandingInfoMeansNoRewardAndNoStay) {
    presenter = KestradBrowserPresenter::create(view, nullptr, events, VelotraInternal::hostFacts());
    EXPECT_EQ(presenter->reward(), 0);
    EXPECT_EQ(presenter->minimumStay(), 0);
    EXPECT_FALSE(presenter->shouldPlayRewardProgress());
}
