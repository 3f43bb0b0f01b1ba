// The handler, its provider and the screen's view model over a real
// repository with request objects that the tests answer.
#include <velotra/feed/VLTFeedHandler.h>
#include <velotra/feed/ViewController/VLTFeedViewController.h>
#include <velotra/testing/ScreenHarness.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Velotra.h>
#include <velotra/testing/FeedTestSupport.h>
#include <velotra/feed/ViewModel/VLTFeedViewModel.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using namespace velotra::testing;

// What the host heard from a preload: "1", "e<code>"; "" while waiting.
struct Heard {
    std::shared_ptr<std::string> text = std::make_shared<std::string>();
};

class FeedHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::installFakeDevice();
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
        VelotraInternal::sharedInstance()->authManager()->setUserProfile(
            VLTUserProfile::fromDictionary({{"user_id", "user-1"}}));
    }

    std::unique_ptr<VLTFeedHandler> makeHandler(std::shared_ptr<VLTFeedConfig> config) {
        auto provider = std::make_shared<VLTFeedProvider>(config, VLTFeedProvider::Sources{ads_, articles_, makeUnitManager(1)});
        return std::make_unique<VLTFeedHandler>(config, provider);
    }

    static std::shared_ptr<VLTFeedConfig> config(bool tabUi, bool home, bool articles) {
        auto c = std::make_shared<VLTFeedConfig>("unit-1");
        c->setTabUiEnabled(tabUi);
        c->setHomeTabEnabled(home);
        c->setArticlesEnabled(articles);
        return c;
    }

    static Heard preload(VLTFeedHandler& handler) {
        Heard h;
        auto text = h.text;
        handler.preload([text](int v) { *text = std::to_string(v); },
                        [text](const VLTError& e) { *text = "e" + std::to_string(e.code()); });
        return h;
    }

    static void settle(const Heard& h) { EXPECT_TRUE(testing::pumpUntil([&] { return !h.text->empty(); })); }

    std::shared_ptr<FakeAdRequest> ads_ = std::make_shared<FakeAdRequest>();
    std::shared_ptr<FakeArticleRequest> articles_ = std::make_shared<FakeArticleRequest>();
};

TEST_F(FeedHandlerTest, TwoPreloadsFillTheListAndTheScreenFetchesNothing) {
    auto handler = makeHandler(config(false, false, true));
    EXPECT_EQ(handler->adsCount(), 0u);
    EXPECT_EQ(handler->availableReward(), 0.0);

    for (int page = 0; page < 2; ++page) {
        auto heard = preload(*handler);
        EXPECT_EQ(*heard.text, "");  // never inside the call
        ads_->succeed(static_cast<std::size_t>(page), {makeAd(AdSpec{page * 10 + 1, "cpc", 5})}, "c" + std::to_string(page));
        articles_->succeed(static_cast<std::size_t>(page), makeArticles(page * 10 + 2, 1), "q" + std::to_string(page));
        settle(heard);
        EXPECT_EQ(*heard.text, "1");
    }
    EXPECT_EQ(describe(*handler->provider()->itemRepository()->currentItems()), "A1 B2 A11 B12");
    EXPECT_EQ(handler->adsCount(), 2u);
    EXPECT_EQ(handler->availableReward(), 10.0);

    auto model = handler->provider()->feedViewModel();
    EXPECT_EQ(ads_->calls.size(), 2u);
    EXPECT_EQ(model->reward().value(), 10.0);
}

TEST_F(FeedHandlerTest, PreloadOutcomes) {
    // While the screen is on screen: code 2 and nothing fetched. The screen
    // fetched the first page itself when it loaded (call 0).
    auto handler = makeHandler(config(false, false, false));
    auto screen = handler->populateViewController();
    ASSERT_TRUE(screen);
    EXPECT_EQ(handler->feedViewController(), screen);
    testing::ScreenHarness harness;
    harness.root->view()->addSubview(screen->view());
    harness.settle();
    ASSERT_EQ(ads_->calls.size(), 1u);
    ads_->fail(0, 1);
    // Shown with nothing in it (its first page failed): the preload loads it.
    auto loaded = preload(*handler);
    ASSERT_EQ(ads_->calls.size(), 2u);
    ads_->succeed(1, {makeAd(AdSpec{1, "cpc", 1})}, "c1");
    settle(loaded);
    EXPECT_EQ(*loaded.text, "1");
    harness.settle();
    EXPECT_EQ(screen->feedViews().at(0)->scrollView()->numberOfRows(0), 1);
    // Shown with a list: code 2, nothing fetched.
    auto refused = preload(*handler);
    settle(refused);
    EXPECT_EQ(*refused.text, "e2");
    EXPECT_EQ(ads_->calls.size(), 2u);

    // Off screen: the request's code; an empty last page: 4.
    screen->view()->removeFromSuperview();
    auto failed = preload(*handler);
    ads_->fail(2, 1);
    settle(failed);
    EXPECT_EQ(*failed.text, "e1");
    auto empty = preload(*handler);
    ads_->succeed(3, {}, std::nullopt);
    settle(empty);
    EXPECT_EQ(*empty.text, "e4");
    auto ended = preload(*handler);  // the last reply had no cursor: paging ended, nothing sent
    settle(ended);
    EXPECT_EQ(*ended.text, "e4");
    EXPECT_EQ(ads_->calls.size(), 4u);

    // No callbacks: the fetch still runs (on a fresh feed, whose cursor is live).
    auto quiet = makeHandler(config(false, false, false));
    quiet->preload({}, {});
    ASSERT_EQ(ads_->calls.size(), 5u);
    EXPECT_EQ(ads_->calls[4].cursor, std::nullopt);
    ads_->succeed(4, {makeAd(AdSpec{4, "cpc", 1})}, "c4");
    EXPECT_EQ(describe(*quiet->provider()->itemRepository()->currentItems()), "A4");
}

// A side whose request failed is a failure of the preload, also when the
// other side stored its page (which stays in the list).
TEST_F(FeedHandlerTest, TabModePreloadFailsWhenEitherSideFailed) {
    // Tab UI and home tab on: articles are requested although the host left them off.
    auto handler = makeHandler(config(true, true, false));
    EXPECT_TRUE(handler->provider()->config()->articlesEnabled());
    EXPECT_FALSE(handler->config()->articlesEnabled());

    auto both = preload(*handler);
    ASSERT_EQ(ads_->calls.size(), 2u);  // the mixed side and the shopping side
    ASSERT_EQ(articles_->calls.size(), 1u);
    EXPECT_EQ(ads_->calls[0].revenueTypes, (std::vector<VLTRevenueType>{-12}));
    EXPECT_EQ(ads_->calls[1].revenueTypes, (std::vector<VLTRevenueType>{12}));
    ads_->fail(0, 3);
    articles_->fail(0, 3);
    ads_->fail(1, 1);
    settle(both);
    EXPECT_EQ(*both.text, "e3");  // the mixed side's error

    auto one = preload(*handler);
    ads_->fail(2, 1);
    articles_->succeed(1, {}, "q1");
    ads_->succeed(3, {makeAd(AdSpec{7, "cps", 0, 9})}, "s1");
    settle(one);
    EXPECT_EQ(*one.text, "e1");
    EXPECT_EQ(describe(*handler->provider()->itemRepository()->currentItems()), "A7");

    auto whole = preload(*handler);
    ads_->succeed(4, {makeAd(AdSpec{8, "cpc", 0})}, "c1");
    articles_->succeed(2, {}, "q2");
    ads_->succeed(5, {makeAd(AdSpec{9, "cps", 0, 9})}, "s2");
    settle(whole);
    EXPECT_EQ(*whole.text, "1");
}

TEST_F(FeedHandlerTest, ScreenModelTitleTabsAndSeam) {
    struct Case {
        bool tabUi, home;
        std::optional<std::string> title;
        std::vector<VLTFeedTabType> tabs;
        const char* shownTitle;
    };
    const Case cases[] = {
        {true, true, std::nullopt, {VLTFeedTabTypeHome, VLTFeedTabTypeOffersWithHome, VLTFeedTabTypeShopping}, "Velotra"},
        {true, false, "Deals", {VLTFeedTabTypeOffers, VLTFeedTabTypeShopping}, "Deals"},
        {false, true, std::nullopt, {VLTFeedTabTypeSingleList}, "Velotra"},
    };
    for (const auto& c : cases) {
        auto cfg = config(c.tabUi, c.home, false);
        cfg->setTitle(c.title);
        auto model = makeHandler(cfg)->provider()->feedViewModel();
        EXPECT_EQ(model->tabTypes(), c.tabs);
        EXPECT_EQ(model->title(), c.shownTitle);
    }
    // Every call builds a new screen on the handler's provider, remembered weakly.
    auto handler = makeHandler(config(false, false, false));
    auto first = handler->populateViewController();
    auto second = handler->populateViewController();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->provider(), handler->provider());
    EXPECT_EQ(second->config(), handler->config());
    EXPECT_EQ(handler->feedViewController(), second);
    second.reset();
    EXPECT_EQ(handler->feedViewController(), nullptr);
}

TEST_F(FeedHandlerTest, RewardFollowsTheListAndParticipationNotices) {
    auto handler = makeHandler(config(false, false, false));
    auto repo = handler->provider()->itemRepository();
    auto model = handler->provider()->feedViewModel();  // the first fetch starts
    ASSERT_EQ(ads_->calls.size(), 1u);
    std::vector<double> seen;
    auto d = model->reward().stream().subscribe([&](const double& v) { seen.push_back(v); });

    auto paid = makeAd(AdSpec{1, "cpc", 10});
    auto done = makeAd(AdSpec{3, "cpc", 7});
    done->setAsRewarded();
    ads_->succeed(0, {paid, makeAd(AdSpec{2, "cpc", 5.5}), done}, "c1");
    EXPECT_EQ(model->reward().value(), 15.5);

    // A participation lowers the reward by that ad's reward.
    paid->setAsRewarded();
    platform::NotificationCenter::defaultCenter().post(kVLTAdParticipatedNotification, paid);
    EXPECT_EQ(model->reward().value(), 5.5);

    // A refresh empties the list at once: 0, and stays 0 when its fetch fails.
    model->refresh();
    EXPECT_EQ(model->reward().value(), 0.0);
    ASSERT_EQ(ads_->calls.size(), 2u);
    EXPECT_EQ(ads_->calls[1].cursor, std::nullopt);
    ads_->fail(1, 1);
    EXPECT_EQ(seen, (std::vector<double>{0, 15.5, 5.5, 0}));

    // The observation ends with the view model.
    const auto observers = platform::NotificationCenter::defaultCenter().observerCount(kVLTAdParticipatedNotification);
    model.reset();
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(kVLTAdParticipatedNotification),
              observers - 1);
    d.dispose();
}

// A page appended to the list adds its ads' rewards to the sum; a notice, or
// a list that is not the one summed with a page appended, is summed whole.
TEST_F(FeedHandlerTest, AnAppendedPageAddsItsRewardAndANoticeCountsTheWholeList) {
    auto handler = makeHandler(config(false, false, false));
    auto repo = handler->provider()->itemRepository();
    auto model = handler->provider()->feedViewModel();
    auto first = makeAd(AdSpec{1, "cpc", 10});
    ads_->succeed(0, {first, makeAd(AdSpec{2, "cpc", 5.5})}, "c1");
    ASSERT_EQ(model->reward().value(), 15.5);

    auto rewarded = makeAd(AdSpec{4, "cpc", 7});
    rewarded->setAsRewarded();
    repo->fetchItems().subscribe({});
    ads_->succeed(1, {makeAd(AdSpec{3, "cpc", 2}), rewarded}, "c2");
    EXPECT_EQ(model->reward().value(), 17.5);

    first->setAsRewarded();
    platform::NotificationCenter::defaultCenter().post(kVLTAdParticipatedNotification, first);
    EXPECT_EQ(model->reward().value(), 7.5);
    repo->fetchItems().subscribe({});
    ads_->succeed(2, {makeAd(AdSpec{5, "cpc", 1})}, "c3");
    EXPECT_EQ(model->reward().value(), 8.5);

    // A list put in whole, even one that starts like the list summed.
    auto items = *repo->currentItems();
    items.pop_back();
    repo->setItems(std::make_shared<const VLTFeedItemList>(items));
    EXPECT_EQ(model->reward().value(), 7.5);
    repo->setItems(std::make_shared<const VLTFeedItemList>(
        VLTFeedItemList{VLTFeedItem::withAd(makeAd(AdSpec{6, "cpc", 4}))}));
    EXPECT_EQ(model->reward().value(), 4.0);
}

TEST_F(FeedHandlerTest, AFailedFirstFetchGivesZeroReward) {
    auto handler = makeHandler(config(false, false, false));
    auto model = handler->provider()->feedViewModel();
    ads_->fail(0, 1);
    EXPECT_EQ(model->reward().value(), 0.0);
    EXPECT_FALSE(model->fetchItemsCommand().isExecuting());
}

TEST(FeedConfigTest, MutableCopyCarriesEveryOption) {
    VLTFeedConfig config("unit-9");
    config.setTitle("T");
    config.setAutoLoadingEnabled(true);
    config.setFilterUiEnabled(true);
    config.setArticleCategories(std::vector<std::string>{"a"});
    config.setSeparatorHeight(1.5);
    config.setTabSelectedColor(platform::Color::rgba(1, 0, 0));
    config.setTabTextArray(std::vector<std::string>{"x", "y"});
    auto copy = config.mutableCopy();
    EXPECT_EQ(copy->unitId(), "unit-9");
    EXPECT_EQ(copy->title(), "T");
    EXPECT_TRUE(copy->autoLoadingEnabled());
    EXPECT_TRUE(copy->filterUiEnabled());
    EXPECT_FALSE(copy->tabUiEnabled());
    EXPECT_EQ(copy->articleCategories(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(copy->separatorHeight(), 1.5);
    EXPECT_EQ(copy->tabSelectedColor(), platform::Color::rgba(1, 0, 0));
    EXPECT_EQ(copy->tabTextArray(), (std::vector<std::string>{"x", "y"}));
    copy->setTitle("U");
    EXPECT_EQ(config.title(), "T");
}

}  // namespace
}  // namespace velotra
