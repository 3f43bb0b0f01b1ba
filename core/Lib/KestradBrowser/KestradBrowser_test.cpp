#include <velotra/core/Lib/KestradBrowser/KestradBrowser.h>

#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewController.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/MainThread.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/BrowserTestSupport.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace velotra;
namespace vt = velotra::testing;

namespace {

// Records what it hears, also in `journal` under its name when given one;
// `onEvent` runs inside each event.
class Recorder : public vt::BrowserEventRecorder {
public:
    explicit Recorder(std::string name, std::vector<std::string>* journal = nullptr)
        : name_(std::move(name)), journal_(journal) {}
    ~Recorder() override {
        if (journal_) journal_->push_back(name_ + " destroyed");
    }

    std::function<void()> onEvent;

private:
    void heard(const std::string& event) override {
        if (journal_) journal_->push_back(name_ + " " + event);
        if (onEvent) onEvent();
    }

    std::string name_;
    std::vector<std::string>* journal_;
};

std::shared_ptr<MivoLandingInfo> info(const std::string& url) {
    return std::make_shared<MivoLandingInfo>(std::string("Title"), url, 15000, 7);
}

class KestradBrowserTest : public ::testing::Test {
protected:
    // Browser screens run in the screen harness: the manual clock, the
    // scriptable web engine and a key window.
    void useTestScreens() {
        if (!screens_) screens_ = std::make_unique<vt::ScreenHarness>();
    }

    // The window's root view controller, the top controller open() presents on.
    std::shared_ptr<platform::ViewController> showRoot() {
        useTestScreens();
        return screens_->root;
    }

    // Sets the hub's landing to `url` and adds a listener of it.
    std::shared_ptr<Recorder> listenToLanding(const std::string& url, const std::string& name) {
        hub->setLandingInfo(info(url));
        auto listener = std::make_shared<Recorder>(name);
        hub->addBrowserEventDelegate(listener);
        return listener;
    }

    std::shared_ptr<KestradBrowser> hub = KestradBrowser::sharedInstance();

private:
    std::unique_ptr<vt::ScreenHarness> screens_;
};

}  // namespace

TEST_F(KestradBrowserTest, EveryEventReachesEachListenerOnceAndIsLogged) {
    VLTSetLoggingEnabled(true);
    vt::LogCapture log;
    EXPECT_EQ(hub, KestradBrowser::sharedInstance());
    auto a = std::make_shared<Recorder>("a");
    auto b = std::make_shared<Recorder>("b");
    hub->addBrowserEventDelegate(a);
    hub->addBrowserEventDelegate(a);  // one entry
    hub->addBrowserEventDelegate(b);
    EXPECT_EQ(hub->browserEventDelegateCount(), 2u);

    hub->didBrowserOpened();
    hub->didPageLoaded();
    hub->didUrlLoading("https://landing.example/p?q=1");
    hub->didPageLoadError();
    hub->didDeepLinkOpened();
    hub->didLanding();
    hub->didBrowserClosed();
    const std::vector<std::string> all = {"opened", "pageLoaded", "url https://landing.example/p?q=1", "loadError",
                                          "deepLink", "landing", "closed"};
    EXPECT_EQ(a->events, all);
    EXPECT_EQ(b->events, all);
    EXPECT_TRUE(log.contains("-[KestradBrowser didLanding]"));
    EXPECT_TRUE(log.contains("-[KestradBrowser didUrlLoadingWithUrl:] - https://landing.example/p?q=1"));

    hub->removeBrowserEventDelegate(std::make_shared<Recorder>("never registered"));
    EXPECT_EQ(hub->browserEventDelegateCount(), 2u);
}

TEST_F(KestradBrowserTest, ListenersRemovingThemselvesOrOthersDuringABroadcastAreHandledCleanly) {
    std::vector<std::string> journal;
    auto a = std::make_shared<Recorder>("a", &journal);
    auto b = std::make_shared<Recorder>("b", &journal);
    auto c = std::make_shared<Recorder>("c");
    std::weak_ptr<Recorder> weakA = a, weakB = b;
    KestradBrowserEventDelegate* rawA = a.get();
    KestradBrowserEventDelegate* rawB = b.get();
    // Each of a and b removes itself and the other; the hub holds the only references.
    a->onEvent = [hub = hub, rawA, rawB] {
        hub->removeBrowserEventDelegate(rawA);
        hub->removeBrowserEventDelegate(rawB);
    };
    b->onEvent = a->onEvent;
    // c adds a newcomer, which this broadcast must not call.
    auto newcomer = std::make_shared<Recorder>("newcomer");
    c->onEvent = [hub = hub, newcomer] { hub->addBrowserEventDelegate(newcomer); };
    hub->addBrowserEventDelegate(std::move(a));
    hub->addBrowserEventDelegate(std::move(b));
    hub->addBrowserEventDelegate(c);

    hub->didLanding();

    // Exactly one of a and b heard it (the other was removed before its turn),
    // and the one that removed itself lived until its call had returned.
    const auto heardA = std::count(journal.begin(), journal.end(), "a landing");
    const auto heardB = std::count(journal.begin(), journal.end(), "b landing");
    EXPECT_EQ(heardA + heardB, 1);
    const std::string first = heardA ? "a" : "b";
    auto heardAt = std::find(journal.begin(), journal.end(), first + " landing");
    auto destroyedAt = std::find(journal.begin(), journal.end(), first + " destroyed");
    EXPECT_LT(heardAt, destroyedAt);
    EXPECT_TRUE(weakA.expired());
    EXPECT_TRUE(weakB.expired());
    EXPECT_EQ(c->events, std::vector<std::string>{"landing"});
    EXPECT_TRUE(newcomer->events.empty());
    EXPECT_TRUE(hub->hasBrowserEventDelegate(newcomer.get()));
}

TEST_F(KestradBrowserTest, ANewLandingInfoDropsTheListenersOfTheEarlierOne) {
    EXPECT_EQ(hub->landingInfo(), nullptr);
    auto first = listenToLanding("https://first.example", "first");

    auto second = listenToLanding("https://second.example", "second");
    hub->didLanding();

    EXPECT_TRUE(first->events.empty());
    EXPECT_EQ(second->events, std::vector<std::string>{"landing"});
    EXPECT_EQ(hub->landingInfo()->url(), "https://second.example");
    // The first landing can report nothing any more: its listener hears that
    // its browser closed, on the next turn of the main queue, and nothing else.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(first->events, std::vector<std::string>{"closed"});
    EXPECT_EQ(second->events, std::vector<std::string>{"landing"});
}

TEST_F(KestradBrowserTest, OpenPresentsAFullScreenBrowserAndAnswersWhetherItDid) {
    hub->setLandingInfo(info("https://landing.example"));
    EXPECT_FALSE(hub->open()) << "no window, no top view controller";

    auto root = showRoot();
    EXPECT_TRUE(hub->open());
    auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->modalPresentationStyle(), platform::ModalPresentationStyle::FullScreen);
    EXPECT_TRUE(root->presentationHistory().back().animated);
    auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->landingInfo(), hub->landingInfo());

    auto bare = hub->browserViewController();
    EXPECT_FALSE(bare->parent());
    EXPECT_FALSE(bare->presentingViewController());
    EXPECT_EQ(bare->landingInfo(), hub->landingInfo());
}

TEST_F(KestradBrowserTest, AnOpenScreenKeepsItsLandingsListenersWhenANewLandingIsSet) {
    useTestScreens();
    auto first = listenToLanding("https://first.example", "first");
    auto screen = hub->browserViewController();
    screen->view();  // opened; its first load reports the URL
    EXPECT_EQ(first->events, (std::vector<std::string>{"opened", "url https://first.example"}));
    first->events.clear();

    auto second = listenToLanding("https://second.example", "second");  // while the first screen is open
    EXPECT_TRUE(hub->hasBrowserEventDelegate(first.get()));

    screen->presenter()->timerDidPassTime();  // the first landing's stay (15 s) not reached
    screen->presenter()->didFailNavigation(*screen->webView(), platform::Navigation{}, platform::Error{"d", 1, "m"});
    EXPECT_EQ(first->events, (std::vector<std::string>{"loadError"}));
    EXPECT_TRUE(second->events.empty()) << "another landing's screen is not the second listener's";

    screen->presenter()->viewDidClose();
    EXPECT_EQ(first->events.back(), "closed");
    EXPECT_FALSE(hub->hasBrowserEventDelegate(first.get())) << "its landing has no open screen any more";
    EXPECT_TRUE(hub->hasBrowserEventDelegate(second.get()));
    EXPECT_TRUE(second->events.empty());

    auto next = hub->browserViewController();
    next->view();
    EXPECT_EQ(second->events, (std::vector<std::string>{"opened", "url https://second.example"}));
}

TEST_F(KestradBrowserTest, AScreenThatGoesAwayWithoutClosingCountsAsClosed) {
    useTestScreens();
    VLTSetLoggingEnabled(true);
    vt::LogCapture log;
    auto first = listenToLanding("https://first.example", "first");
    {
        auto screen = hub->browserViewController();
        screen->view();
        hub->setLandingInfo(info("https://second.example"));
        EXPECT_TRUE(hub->hasBrowserEventDelegate(first.get()));
        first->events.clear();
    }
    // Freed without disappearing: its listeners hear "closed" on the next
    // turn of the main queue, not from inside whatever freed it.
    // Parts of it (its card and badge, in animations on the run loop; the
    // card's button target, the presenter) may live on: it ends all the same.
    EXPECT_TRUE(first->events.empty());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(first->events, std::vector<std::string>{"closed"});
    EXPECT_FALSE(hub->hasBrowserEventDelegate(first.get())) << "its landing has no open screen any more";
    EXPECT_TRUE(log.contains("-[KestradBrowser didBrowserClosed]"));

    // Every listener the hub drops is named in a line.
    auto unheard = listenToLanding("https://third.example", "unheard");
    hub->setLandingInfo(info("https://fourth.example"));
    EXPECT_FALSE(hub->hasBrowserEventDelegate(unheard.get()));
    EXPECT_TRUE(log.contains("dropped a listener (velotra::testing::BrowserEventRecorder") ||
                log.contains("dropped a listener ((anonymous namespace)::Recorder"));
}

TEST_F(KestradBrowserTest, AThrowingListenerDoesNotStopTheOthers) {
    auto thrower = std::make_shared<Recorder>("thrower");
    thrower->onEvent = [] { throw std::runtime_error("boom"); };
    auto other = std::make_shared<Recorder>("other");
    hub->addBrowserEventDelegate(thrower);
    hub->addBrowserEventDelegate(other);
    EXPECT_NO_THROW(hub->didBrowserClosed());
    EXPECT_EQ(other->events, std::vector<std::string>{"closed"});
}

// A refused open ends its landing: the listener hears "closed" once (not the
// first browser's events) and is let go.
TEST_F(KestradBrowserTest, ARefusedOpenEndsItsLanding) {
    useTestScreens();
    auto root = showRoot();
    hub->setLandingInfo(info("https://landing.example"));
    ASSERT_TRUE(hub->open());
    root->dismiss(false);  // still ending on the next turn: a present now is refused
    auto listener = listenToLanding("https://next.example", "listener");
    EXPECT_FALSE(hub->open());
    EXPECT_TRUE(listener->events.empty()) << "never from inside the open";
    platform::RunLoop::main().runUntilIdle();  // the first browser closes too: not this landing's
    EXPECT_EQ(listener->events, std::vector<std::string>{"closed"});
    EXPECT_FALSE(hub->hasBrowserEventDelegate(listener.get()));
    EXPECT_EQ(hub->landingInfo()->url(), "https://next.example") << "a later open shows it again";
}

TEST_F(KestradBrowserTest, ACallOffTheMainThreadEndsTheProcessInCheckedBuilds) {
    if (!platform::kMainThreadChecks) GTEST_SKIP() << "the main-thread check is compiled out of release builds";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto listener = std::make_shared<Recorder>("off main");
    EXPECT_DEATH(std::thread([&] { hub->addBrowserEventDelegate(listener); }).join(),
                 "KestradBrowser::addBrowserEventDelegate called off the main thread");
}
