#include <velotra/feed/ViewController/VLTFeedViewController.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Velotra.h>
#include <velotra/feed/UI/Header/VLTFeedATTHeaderView.h>
#include <velotra/feed/UI/Header/VLTFeedDefaultHeaderView.h>
#include <velotra/feed/VLTFeedHandler.h>
#include <velotra/feed/ViewModel/VLTFeedHomeViewModel.h>
#include <velotra/feed/ViewModel/VLTFeedOffersViewModel.h>
#include <velotra/feed/ViewModel/VLTFeedShoppingViewModel.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/Services/TrackingAuthorization.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/PageViewController.h>
#include <velotra/platform/UI/ActivityIndicatorView.h>
#include <velotra/platform/UI/TableView.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/FeedTestSupport.h>
#include <velotra/testing/FeedViewModelTestSupport.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace velotra;
using namespace velotra::platform;
using velotra::testing::AdSpec;
using velotra::testing::makeAd;

namespace {

// One reply of the "ads" route: a page of ads by id and the next cursor.
velotra::testing::ScriptedReply adsPage(std::initializer_list<int> ids, std::optional<std::string> cursor) {
    Json ads = Json::array();
    for (int id : ids)
        ads.push_back({{"id", id}, {"revenue_type", "cpc"}, {"creative", {{"type", "NATIVE"}, {"title", "Ad"}}}});
    Json result = {{"ads", ads}};
    if (cursor) result["cursor"] = *cursor;
    velotra::testing::ScriptedReply reply;
    reply.body = Json{{"result", result}}.dump();
    return reply;
}

// A gateway that timed out waiting for the ad server.
velotra::testing::ScriptedReply timedOut() {
    velotra::testing::ScriptedReply reply;
    reply.status = 504;
    return reply;
}

// The load-more row's cell on screen, if any.
std::shared_ptr<VLTFeedLoadMoreViewCell> loadMoreCellOf(const VLTFeedContainerViewController& page) {
    for (const auto& cell : page.scrollView()->visibleCells())
        if (auto loadMore = std::dynamic_pointer_cast<VLTFeedLoadMoreViewCell>(cell)) return loadMore;
    return nullptr;
}

// A host's header 80 points high that records every reward it is given.
class HostHeader : public VLTFeedHeaderView {
public:
    using VLTFeedHeaderView::VLTFeedHeaderView;
    static double desiredHeight() { return 80; }
    void availableRewardDidUpdate(double reward) override { rewards.push_back(reward); }
    std::vector<double> rewards;
};

// Answers the prompt on a thread of its own.
class GrantingPrompt : public TrackingAuthorization {
public:
    void requestAuthorization(Completion completion) override {
        ++prompts;
        setStatus(TrackingAuthorizationStatus::Authorized);
        std::thread([completion] { completion(TrackingAuthorizationStatus::Authorized); }).join();
    }
    int prompts = 0;
};

class FeedScreenTest : public ::testing::Test, public velotra::testing::ScreenHarness {
protected:
    FeedScreenTest() : env_(server_.baseUrl()) {}

    void SetUp() override {
        velotra::testing::installFakeDevice();
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
        VelotraInternal::sharedInstance()->authManager()->setUserProfile(
            VLTUserProfile::fromDictionary({{"user_id", "user-1"}, {"birth_year", 1990}}));
        tracking_->setStatus(TrackingAuthorizationStatus::Authorized);
        velotra::testing::ServicesTestAccess::setTrackingAuthorization(tracking_);
    }

    std::shared_ptr<VLTFeedViewController> makeScreen(bool tabUi, bool home) {
        config_->setTabUiEnabled(tabUi);
        config_->setHomeTabEnabled(home);
        auto provider = std::make_shared<VLTFeedProvider>(
            config_, VLTFeedProvider::Sources{ads_, articles_, velotra::testing::makeUnitManager(1)});
        handler_ = std::make_unique<VLTFeedHandler>(config_, provider);
        return handler_->populateViewController();
    }

    // A screen whose ads come from the loopback server through the kit's own
    // request; the "ads" route answers what `reply` gives for the n-th
    // request (from 1).
    std::shared_ptr<VLTFeedViewController> makeScreenOnServer(
        std::function<velotra::testing::ScriptedReply(int n)> reply) {
        auto count = std::make_shared<std::atomic<int>>(0);
        server_.on("GET", "/api/v3/ads").handle([count, reply](const velotra::testing::RecordedRequest&) {
            return reply(++*count);
        });
        config_->setArticlesEnabled(false);
        auto provider = std::make_shared<VLTFeedProvider>(
            config_, VLTFeedProvider::Sources{nullptr, nullptr, velotra::testing::makeUnitManager(1)});
        handler_ = std::make_unique<VLTFeedHandler>(config_, provider);
        return handler_->populateViewController();
    }

    // Pumps the main queue (real time: the loopback server answers on its
    // own threads) until the server has had `n` ads requests and the screen
    // heard the last one's outcome.
    void awaitAdsRequests(std::size_t n, const std::function<bool()>& outcome) {
        ASSERT_TRUE(server_.waitForRequests(n)) << server_.requestCount() << " requests";
        ASSERT_TRUE(velotra::testing::pumpUntil(outcome));
        settle();
    }

    // The list's first page: one ad of the given reward.
    void answerFirstPage(double reward) {
        ASSERT_FALSE(ads_->calls.empty());
        ads_->succeed(0, {makeAd(AdSpec{1, "cpc", reward})}, "c1");
        for (std::size_t i = 0; i < articles_->calls.size(); ++i) articles_->succeed(i, {}, std::nullopt);
        settle();
    }

    velotra::testing::LoopbackServer server_;
    velotra::testing::ServiceEnvironment env_;
    std::shared_ptr<GrantingPrompt> tracking_ = std::make_shared<GrantingPrompt>();
    std::shared_ptr<VLTFeedConfig> config_ = std::make_shared<VLTFeedConfig>("unit-1");
    std::shared_ptr<velotra::testing::FakeAdRequest> ads_ = std::make_shared<velotra::testing::FakeAdRequest>();
    std::shared_ptr<velotra::testing::FakeArticleRequest> articles_ =
        std::make_shared<velotra::testing::FakeArticleRequest>();
    std::unique_ptr<VLTFeedHandler> handler_;
};

// The kinds of the pages' view models, in tab order.
std::string pageKinds(const VLTFeedViewController& screen) {
    std::string kinds;
    for (const auto& page : screen.feedViews()) {
        const auto& model = page->viewModel();
        const char* kind = std::dynamic_pointer_cast<VLTFeedHomeViewModel>(model)       ? "home"
                           : std::dynamic_pointer_cast<VLTFeedOffersViewModel>(model)   ? "offers"
                           : std::dynamic_pointer_cast<VLTFeedShoppingViewModel>(model) ? "shopping"
                                                                                         : "?";
        kinds += (kinds.empty() ? "" : " ") + std::string(kind);
    }
    return kinds;
}

}  // namespace

TEST_F(FeedScreenTest, StackOfBarHeaderTabsAndPages) {
    const double status = Application::shared()->statusBarHeight();
    struct Case {
        const char* name;
        bool tabUi, home, presented;
        double configuredTopBar, topBar, tabBar;
        std::size_t pages;
        const char* kinds;
    };
    const Case cases[] = {
        {"presented, three tabs", true, true, true, 0, status + 44, 50, 3, "home offers shopping"},
        {"presented, own bar height", true, false, true, 60, status + 60, 50, 2, "offers shopping"},
        {"in the root's view, tab UI off", false, false, false, 0, 0, 0, 1, "offers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_->setTopBarHeight(c.configuredTopBar);
        auto screen = makeScreen(c.tabUi, c.home);
        if (c.presented) {
            present(screen);
        } else {
            root->view()->addSubview(screen->view());
            screen->view()->setFrame(root->view()->bounds());
            settle();
        }
        EXPECT_EQ(screen->modalTopBar()->frame(), Rect::make(0, 0, 375, c.topBar));
        EXPECT_EQ(screen->headerViewHolder()->frame(), Rect::make(0, c.topBar, 375, 50));
        EXPECT_EQ(screen->tabBar()->frame(), Rect::make(0, c.topBar + 50, 375, c.tabBar));
        ASSERT_EQ(screen->feedViews().size(), c.pages);
        EXPECT_EQ(screen->tabBar()->items().size(), c.pages);
        EXPECT_EQ(pageKinds(*screen), c.kinds);
        auto pager = screen->feedPageViewController()->view()->frame();
        EXPECT_EQ(pager, Rect::make(0, c.topBar + 50 + c.tabBar, 375, 812 - (c.topBar + 50 + c.tabBar)));
        EXPECT_EQ(screen->titleLabel()->text(), "Velotra");
        if (c.presented) {
            EXPECT_EQ(screen->closeButton()->frame().size, (Size{40, 40}));
            EXPECT_EQ(screen->closeButton()->frame().maxX(), 365);
            EXPECT_EQ(screen->inquiryButton()->frame().minX(), 10);
            ASSERT_TRUE(tap(screen->closeButton()));
            advance(1);
            EXPECT_EQ(root->presentedViewController(), nullptr);
        } else {
            screen->view()->removeFromSuperview();
        }
        ads_->calls.clear();
        articles_->calls.clear();
    }
}

TEST_F(FeedScreenTest, InsideANavigationBarTheInquiryButtonMovesThere) {
    auto screen = makeScreen(false, false);
    auto navigation = std::make_shared<NavigationController>();
    navigation->setViewControllers({screen}, false);
    present(navigation);
    EXPECT_EQ(screen->modalTopBar()->frame().height(), 0);
    EXPECT_EQ(screen->title(), "Velotra");
    ASSERT_EQ(screen->navigationItem().rightBarButtonItems.size(), 1u);
    auto button = screen->navigationItem().rightBarButtonItems[0];
    EXPECT_EQ(button->image->name, "mv_ic_circle_question");
    // Later layout passes keep the one button.
    for (int pass = 0; pass < 3; ++pass) {
        screen->view()->setNeedsLayout();
        settle();
    }
    ASSERT_EQ(screen->navigationItem().rightBarButtonItems.size(), 1u);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems[0], button);
}

// After a failed first load every tab shows its error row. Selecting a tab
// asks for its page again (not sooner than the back-off after a failure),
// and so does coming back to the foreground; refresh() starts over.
TEST_F(FeedScreenTest, AFailedLoadIsAskedAgainWhenItsTabIsSelectedOrTheAppComesBack) {
    auto screen = makeScreen(true, true);
    present(screen);
    ASSERT_EQ(ads_->calls.size(), 2u);
    ads_->fail(0, 3);
    articles_->fail(0, 3);
    ads_->fail(1, 3);
    settle();
    for (const auto& page : screen->feedViews()) EXPECT_EQ(velotra::testing::describe(page->viewTypes()), "Error");
    advance(0.5);
    EXPECT_EQ(ads_->calls.size(), 2u);

    ASSERT_TRUE(tap(screen->tabBar()->items()[1]));  // offers
    ASSERT_EQ(ads_->calls.size(), 3u);
    EXPECT_EQ(ads_->calls[2].revenueTypes, (std::vector<VLTRevenueType>{-12}));
    advance(0.6);  // the first page's back-off ends while the tab's own load is out: nothing more
    EXPECT_EQ(ads_->calls.size(), 3u);
    ads_->fail(2, 3);
    settle();
    ASSERT_TRUE(tap(screen->tabBar()->items()[1]));  // again, inside the back-off: once it has passed
    EXPECT_EQ(ads_->calls.size(), 3u);
    advance(1.0);
    ASSERT_EQ(ads_->calls.size(), 4u);
    ads_->succeed(3, {makeAd(AdSpec{1, "cpc", 5})}, "c1");
    settle();
    EXPECT_EQ(velotra::testing::describe(screen->feedViews()[1]->viewTypes()), "Ad1");
    ASSERT_TRUE(tap(screen->tabBar()->items()[1]));  // a tab with rows: nothing to ask
    EXPECT_EQ(ads_->calls.size(), 4u);

    ASSERT_TRUE(tap(screen->tabBar()->items()[2]));  // shopping
    ASSERT_EQ(ads_->calls.size(), 5u);
    EXPECT_EQ(ads_->calls[4].revenueTypes, (std::vector<VLTRevenueType>{12}));
    ads_->fail(4, 3);
    enterBackground();
    advance(2.0);
    enterForeground();
    ASSERT_EQ(ads_->calls.size(), 6u);
    EXPECT_EQ(ads_->calls[5].revenueTypes, (std::vector<VLTRevenueType>{12}));
    ads_->succeed(5, {makeAd(AdSpec{2, "cps", 0, 9})}, "s1");
    settle();
    EXPECT_EQ(velotra::testing::describe(screen->feedViews()[2]->viewTypes()), "Cps2");

    // The host's refresh: the list emptied and its first page asked for again.
    screen->refresh();
    settle();
    EXPECT_EQ(ads_->calls.size(), 8u);
    EXPECT_EQ(ads_->calls[6].cursor, std::nullopt);
}

TEST_F(FeedScreenTest, AHostHeaderFollowsTheRewardAndCollapsesWithTheList) {
    config_->setHeaderViewClass(VLTViewClass<VLTFeedHeaderView>::of<HostHeader>());
    config_->setShouldShowAppTrackingTransparencyGuideBanner(true);  // a host header never gives way
    tracking_->setStatus(TrackingAuthorizationStatus::Denied);
    auto screen = makeScreen(true, false);
    present(screen);
    auto header = std::dynamic_pointer_cast<HostHeader>(screen->headerView());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(screen->headerViewHolder()->frame().height(), 80);
    answerFirstPage(7);
    EXPECT_EQ(header->rewards, (std::vector<double>{0, 7}));

    struct Step {
        const char* what;
        std::optional<std::size_t> select;
        std::size_t page;
        double offset;
        double height;
    };
    const Step steps[] = {
        {"scrolled 30", std::nullopt, 0, 30, 50},
        {"scrolled 80", std::nullopt, 0, 80, 0},
        {"scrolled past", std::nullopt, 0, 200, 0},
        {"the other tab, at its top", 1, 1, 0, 80},
        {"the other tab scrolled 20", std::nullopt, 1, 20, 60},
        {"back to the first, left at 200", 0, 0, 200, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.select) {
            screen->tabBar()->setSelectedTabIndex(*s.select);
            settle();
        } else {
            screen->feedViews()[s.page]->scrollView()->setContentOffset(Point{0, s.offset});
        }
        advance(0.2);
        EXPECT_EQ(screen->headerViewHolder()->frame().height(), s.height);
    }
    EXPECT_EQ(screen->feedPageViewController()->viewControllers().front(), screen->feedViews()[0]);
}

TEST_F(FeedScreenTest, CarouselTabRequestsPastTheLastTabAreIgnored) {
    auto two = makeScreen(true, false);
    present(two);
    two->showShoppingTab();  // only two tabs: index 2 does not exist
    EXPECT_EQ(two->tabBar()->selectedTabIndex(), 0u);
    EXPECT_EQ(two->feedPageViewController()->viewControllers().front(), two->feedViews()[0]);
    two->showOfferTab();
    EXPECT_EQ(two->feedPageViewController()->viewControllers().front(), two->feedViews()[1]);
}

TEST_F(FeedScreenTest, AGrantedBannerRebuildsTheHeaderAndFetchesTheFirstPageOnce) {
    server_.on("POST", "/api/v3/devices")
        .respondJson(200, {{"result", {{"session_key", "sk-new"}, {"device_id", 77}}}});
    server_.on("POST", "/v1/auth").respondJson(200, {{"token", "tok-1"}});
    tracking_->setStatus(TrackingAuthorizationStatus::NotDetermined);
    config_->setShouldShowAppTrackingTransparencyGuideBanner(true);
    auto screen = makeScreen(false, false);
    present(screen);
    answerFirstPage(12);
    auto banner = std::dynamic_pointer_cast<VLTFeedATTHeaderView>(screen->headerView());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(screen->headerViewHolder()->frame().height(), 64);
    ASSERT_EQ(ads_->calls.size(), 1u);

    ASSERT_TRUE(tap(banner));
    EXPECT_EQ(tracking_->prompts, 1);
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return screen->headerView() != banner; }));
    settle();
    auto header = std::dynamic_pointer_cast<VLTFeedDefaultHeaderView>(screen->headerView());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(screen->headerViewHolder()->frame().height(), 50);
    // The rebuilt header showed the reward at once; the refresh emptied the list.
    ASSERT_EQ(ads_->calls.size(), 2u);
    EXPECT_EQ(ads_->calls[1].cursor, std::nullopt);
    EXPECT_EQ(header->titleLabel()->text(), "Earn up to 0 points today");
    ads_->succeed(1, {makeAd(AdSpec{2, "cpc", 30})}, "c2");
    settle();
    EXPECT_EQ(header->titleLabel()->text(), "Earn up to 30 points today");
    advance(1);
    EXPECT_EQ(ads_->calls.size(), 2u);
}

// The banner stands in for the header only when it is asked for, the header
// class is the default one and permission is still needed.
TEST_F(FeedScreenTest, TheHeaderChoice) {
    using Status = TrackingAuthorizationStatus;
    struct Case {
        bool banner;
        bool hostClass;
        Status status;
        const char* shown;
    };
    const Case cases[] = {
        {false, false, Status::NotDetermined, "default"}, {true, false, Status::NotDetermined, "banner"},
        {true, false, Status::Denied, "banner"},          {true, false, Status::Authorized, "default"},
        {true, true, Status::NotDetermined, "host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.banner ? ", banner asked" : ""));
        config_->setShouldShowAppTrackingTransparencyGuideBanner(c.banner);
        config_->setHeaderViewClass(c.hostClass ? std::optional(VLTViewClass<VLTFeedHeaderView>::of<HostHeader>())
                                                : std::nullopt);
        tracking_->setStatus(c.status);
        auto screen = makeScreen(false, false);
        screen->view();
        const auto& header = screen->headerView();
        const char* shown = std::dynamic_pointer_cast<VLTFeedATTHeaderView>(header)       ? "banner"
                            : std::dynamic_pointer_cast<VLTFeedDefaultHeaderView>(header) ? "default"
                            : std::dynamic_pointer_cast<HostHeader>(header)               ? "host"
                                                                                          : "?";
        EXPECT_STREQ(shown, c.shown);
        ads_->calls.clear();
        articles_->calls.clear();
    }
}

// Nothing outlives a released screen: its pages, their view models and its
// own view model go with it, with rows and load-more rows shown and the
// tracker having seen them. (The screen is shown as a child: a presenter
// keeps every controller it presented in its history.)
TEST_F(FeedScreenTest, AReleasedScreenTakesItsPagesAndViewModelsWithIt) {
    config_->setAutoLoadingEnabled(true);
    std::weak_ptr<VLTFeedViewController> weakScreen;
    std::vector<std::weak_ptr<const void>> parts;
    {
        auto screen = makeScreen(true, true);
        root->addChild(screen);
        root->view()->addSubview(screen->view());
        screen->view()->setFrame(root->view()->bounds());
        settle();
        answerFirstPage(5);
        advance(0.5);
        weakScreen = screen;
        parts.push_back(screen->feedViewModel());
        for (const auto& page : screen->feedViews()) {
            parts.push_back(page);
            parts.push_back(page->viewModel());
        }
        ASSERT_FALSE(screen->feedViews()[0]->viewTypes().empty());
        screen->view()->removeFromSuperview();
        screen->removeFromParent();
    }
    advance(1);
    handler_.reset();
    settle();
    EXPECT_TRUE(weakScreen.expired());
    ASSERT_EQ(parts.size(), 7u);
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(parts[i].expired()) << i;
}

// A fetch does not keep the list alive: a screen released while its first
// page is still being fetched, or after it arrived, takes the list (and
// everything the list holds) with it, although the requests are still held
// by the transport. The replies that come afterwards are dropped.
TEST_F(FeedScreenTest, AReleasedScreenReleasesItsListMidFetchAndAfterIt) {
    const struct {
        const char* name;
        bool answeredFirst;
    } cases[] = {{"mid-fetch", false}, {"after the first page", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::weak_ptr<VLTFeedItemRepository> list;
        {
            auto screen = makeScreen(true, true);
            root->addChild(screen);
            root->view()->addSubview(screen->view());
            screen->view()->setFrame(root->view()->bounds());
            settle();
            ASSERT_EQ(ads_->calls.size(), 2u);
            list = handler_->provider()->itemRepository();
            if (c.answeredFirst) {
                answerFirstPage(5);
                ads_->succeed(1, {makeAd(AdSpec{2, "cps", 0, 9})}, std::nullopt);
                settle();
                ASSERT_EQ(list.lock()->currentItems()->size(), 2u);
            }
            screen->view()->removeFromSuperview();
            screen->removeFromParent();
        }
        handler_.reset();
        settle();
        EXPECT_TRUE(list.expired());
        // The late replies find nothing to store into.
        for (std::size_t i = 0; i < ads_->calls.size(); ++i) ads_->succeed(i, {makeAd(7)}, "c2");
        for (std::size_t i = 0; i < articles_->calls.size(); ++i) articles_->succeed(i, {}, std::nullopt);
        settle();
        ads_->calls.clear();
        articles_->calls.clear();
    }
}


// Holds the loopback server's answers until the test lets each one go, so
// the test knows when, on its clock, a reply arrives.
struct ReplyGate {
    std::mutex mutex;
    std::condition_variable changed;
    int released = 0;
    // On the server's thread: waits until reply `n` is let go (at most 10 s).
    void await(int n) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return released >= n; });
    }
    void release(int n) {
        {
            std::lock_guard lock(mutex);
            released = n;
        }
        changed.notify_all();
    }
};

// A single list of two ads is shorter than the screen: its load-more row
// stays in view and cannot be scrolled out and in again. A page that fails
// (its gateway timed out) is asked again after the back-off (1 s, then 2 s)
// while the row is on screen, and the spinner turns only while a request is
// out.
// With tabs, a failed first page is asked again for the selected tab after
// the back-off while the screen is shown, and not while a request is out. A
// screen hidden or in the background when the back-off ends asks nothing
// until it is shown again.
TEST_F(FeedScreenTest, ATabWhoseFirstPageFailedAsksAgainWhileShown) {
    struct Case {
        const char* name;
        std::function<void(FeedScreenTest&, const std::shared_ptr<VLTFeedViewController>&)> away, back;
    };
    const Case cases[] = {
        {"shown", {}, {}},
        {"dismissed", [](FeedScreenTest&, const auto& screen) { screen->dismiss(false); },
         [](FeedScreenTest& t, const auto& screen) { t.present(screen); }},
        {"in the background", [](FeedScreenTest& t, const auto&) { t.enterBackground(); },
         [](FeedScreenTest& t, const auto&) { t.enterForeground(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ads_->calls.clear();
        articles_->calls.clear();
        auto screen = makeScreen(true, true);
        present(screen);
        ASSERT_EQ(ads_->calls.size(), 2u);
        ads_->fail(0, 3);
        articles_->fail(0, 3);
        ads_->fail(1, 3);
        settle();
        const auto& home = screen->feedViews().at(0);
        EXPECT_EQ(velotra::testing::describe(home->viewTypes()), "Error");
        advance(0.9);
        EXPECT_EQ(ads_->calls.size(), 2u) << "not before the back-off has passed";
        if (c.away) {
            c.away(*this, screen);
            settle();
            advance(3.0);
            EXPECT_EQ(ads_->calls.size(), 2u) << "nothing while the screen cannot be seen";
            c.back(*this, screen);
        } else {
            advance(0.2);
        }
        settle();
        ASSERT_EQ(ads_->calls.size(), 3u);  // the home tab's first page
        EXPECT_EQ(ads_->calls[2].cursor, std::nullopt);
        advance(5.0);
        EXPECT_EQ(ads_->calls.size(), 3u) << "nothing while it is out";
        ads_->succeed(2, {makeAd(AdSpec{1, "cpc", 5})}, "c1");
        for (std::size_t i = 1; i < articles_->calls.size(); ++i) articles_->succeed(i, {}, std::nullopt);
        settle();
        EXPECT_NE(velotra::testing::describe(home->viewTypes()), "Error");
        screen->dismiss(false);
        settle();
    }
}

TEST_F(FeedScreenTest, AFailedPageAtTheEndOfAShortListIsAskedAgainWhileItsRowIsOnScreen) {
    config_->setAutoLoadingEnabled(true);
    auto gate = std::make_shared<ReplyGate>();
    auto screen = makeScreenOnServer([gate](int n) {
        gate->await(n);
        if (n == 1) return adsPage({1, 2}, "c2");
        if (n <= 3) return timedOut();
        return adsPage({3}, std::nullopt);
    });
    gate->release(1);
    present(screen);
    const auto& page = screen->feedViews().at(0);
    auto rows = [&] { return velotra::testing::describe(page->viewTypes()); };
    awaitAdsRequests(1, [&] { return rows() == "Ad1 Ad2 LoadMore"; });
    auto spinner = [&] {
        auto cell = loadMoreCellOf(*page);
        return cell && cell->loadMoreView()->indicatorView()->isAnimating();
    };
    auto model = std::dynamic_pointer_cast<VLTFeedTabViewModel>(page->viewModel());
    ASSERT_NE(model, nullptr);
    // Request n is out (its reply held), then fails.
    auto fails = [&](int n) {
        ASSERT_TRUE(server_.waitForRequests(static_cast<std::size_t>(n)));
        settle();
        EXPECT_TRUE(spinner()) << "request " << n << " is out";
        gate->release(n);
        ASSERT_TRUE(velotra::testing::pumpUntil(
            [&] { return model->currentLoadState() == VLTFeedLoadState::BackingOff; }));
        settle();
        EXPECT_FALSE(spinner()) << "request " << n << " failed: none is out";
        EXPECT_EQ(rows(), "Ad1 Ad2 LoadMore");
    };

    advance(0.5);  // the row is seen: the second page is asked for
    fails(2);
    advance(0.9);
    EXPECT_EQ(server_.requestCount(), 2u) << "not before the back-off has passed";
    advance(0.6);
    fails(3);
    advance(1.9);
    EXPECT_EQ(server_.requestCount(), 3u) << "the second back-off is 2 s";
    advance(0.6);
    ASSERT_TRUE(server_.waitForRequests(4));
    EXPECT_EQ(server_.requests().back().param("cursor"), std::optional<std::string>("c2"));
    gate->release(4);
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return rows() == "Ad1 Ad2 Ad3 LoadMore"; }));
}

// In single-list mode there is no tab to select: a first page that fails is
// asked again after the back-off while the screen is shown, and so is a
// retry that fails (after its own back-off); a screen away from its window
// asks once it is shown again.
TEST_F(FeedScreenTest, ASingleListWhoseFirstPageFailedAsksAgainWhileShown) {
    auto screen = makeScreenOnServer([](int n) {
        if (n <= 3) return timedOut();
        return adsPage({1, 2}, std::nullopt);
    });
    present(screen);
    ASSERT_EQ(screen->tabBar()->frame().height(), 0);
    const auto& page = screen->feedViews().at(0);
    auto rows = [&] { return velotra::testing::describe(page->viewTypes()); };
    auto model = std::dynamic_pointer_cast<VLTFeedTabViewModel>(page->viewModel());
    ASSERT_NE(model, nullptr);
    awaitAdsRequests(1, [&] { return !screen->feedViewModel()->fetchItemsCommand().isExecuting(); });
    EXPECT_EQ(rows(), "Error");
    advance(0.9);
    EXPECT_EQ(server_.requestCount(), 1u);
    advance(0.2);
    awaitAdsRequests(2, [&] { return model->currentLoadState() == VLTFeedLoadState::BackingOff; });
    EXPECT_EQ(rows(), "Error");

    // Away from its window when the back-off ends: asked once it is back.
    screen->dismiss(false);
    settle();
    advance(3.0);
    EXPECT_EQ(server_.requestCount(), 2u);
    present(screen);
    awaitAdsRequests(3, [&] { return model->currentLoadState() == VLTFeedLoadState::BackingOff; });
    advance(2.5);
    awaitAdsRequests(4, [&] { return rows() == "Ad1 Ad2"; });
}
