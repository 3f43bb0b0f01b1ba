#include <velotra/feed/Data/VLTFeedItemRepositoryImpl.h>

#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Velotra.h>
#include <velotra/feed/Data/VLTFeedAdRemoteDataSource.h>
#include <velotra/feed/Data/VLTFeedArticleRemoteDataSource.h>
#include <velotra/platform/RunLoop/MainThread.h>
#include <velotra/testing/FeedTestSupport.h>
#include <velotra/testing/FakeDevice.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

namespace velotra {
namespace {

using namespace velotra::testing;
using platform::Signal;

// What a fetch's subscriber heard: "1", "e<code>" or "empty"; "" while pending.
struct Outcome {
    std::shared_ptr<std::string> text = std::make_shared<std::string>();
};

Outcome listen(const Signal<int>& signal) {
    Outcome o;
    auto text = o.text;
    signal.subscribeOutcome([text](const int& v) { *text = std::to_string(v); },
                            [text](const platform::Error& e) {
                                auto error = VLTError::fromStreamError(e);
                                *text = "e" + (error ? std::to_string(error->code()) : e.domain);
                            },
                            [text] { *text = "empty"; });
    return o;
}

class FeedRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::installFakeDevice();
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
        profile_ = VLTUserProfile::fromDictionary({{"user_id", "user-1"}, {"ifv", "IFV-1"}});
        VelotraInternal::sharedInstance()->authManager()->setUserProfile(profile_);
    }

    void make(bool articles, std::int64_t ratio = 1) {
        repo_ = VLTFeedItemRepositoryImpl::create(
            std::make_shared<VLTFeedAdRemoteDataSource>("unit-1", ads_),
            articles ? std::make_shared<VLTFeedArticleRemoteDataSource>(
                           "unit-1", articles_, std::vector<std::string>{"news", "sports"})
                     : nullptr,
            makeUnitManager(ratio));
    }

    std::string list() const { return describe(*repo_->currentItems()); }

    std::shared_ptr<FakeAdRequest> ads_ = std::make_shared<FakeAdRequest>();
    std::shared_ptr<FakeArticleRequest> articles_ = std::make_shared<FakeArticleRequest>();
    std::shared_ptr<VLTUserProfile> profile_;
    std::shared_ptr<VLTFeedItemRepositoryImpl> repo_;
};

TEST_F(FeedRepositoryTest, MixingTable) {
    const auto threeAds = makeAds(1, 3);
    const auto fiveArticles = makeArticles(1, 5);
    struct Case {
        const char* name;
        std::size_t ads, articles;
        std::uint64_t ratio;
        const char* expected;
    };
    const Case cases[] = {
        {"ratio 0: ads first", 3, 5, 0, "A1 A2 A3 B1 B2 B3 B4 B5"},
        {"ratio 1", 3, 5, 1, "A1 B1 A2 B2 A3 B3 B4 B5"},
        {"ratio 2", 3, 5, 2, "A1 B1 B2 A2 B3 B4 A3 B5"},
        {"ads only", 3, 0, 2, "A1 A2 A3"},
        {"articles only", 0, 5, 2, "B1 B2 B3 B4 B5"},
        {"nothing", 0, 0, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VLTFeedAdResponse::AdList ads(threeAds.begin(), threeAds.begin() + static_cast<long>(c.ads));
        VLTFeedArticleResponse::ArticleList articles(fiveArticles.begin(),
                                                     fiveArticles.begin() + static_cast<long>(c.articles));
        EXPECT_EQ(describe(VLTFeedItemRepositoryImpl::mixAds(ads, articles, c.ratio)), c.expected);
    }
    // An absurd ratio is capped, so a page still mixes in bounded steps.
    EXPECT_EQ(VLTFeedItemRepositoryImpl::clampArticleRatio(std::numeric_limits<std::uint64_t>::max()), 100u);
    EXPECT_EQ(VLTFeedItemRepositoryImpl::clampArticleRatio(2), 2u);

    // A mixed fetch uses the unit's ratio; an empty mixed page fails with 4.
    make(true, 2);
    auto first = listen(repo_->fetchItems());
    ads_->succeed(0, threeAds, "c1");
    EXPECT_EQ(*first.text, "");  // waits for the article page
    articles_->succeed(0, fiveArticles, "q1");
    EXPECT_EQ(*first.text, "1");
    EXPECT_EQ(list(), "A1 B1 B2 A2 B3 B4 A3 B5");
    auto empty = listen(repo_->fetchItems());
    ads_->succeed(1, {}, std::nullopt);
    articles_->succeed(1, {}, std::nullopt);
    EXPECT_EQ(*empty.text, "e4");

    // A negative ratio from the server mixes 1:1, not all ads first.
    make(true, -3);
    auto negative = listen(repo_->fetchItems());
    ads_->succeed(2, threeAds, "c1");
    articles_->succeed(2, fiveArticles, "q1");
    EXPECT_EQ(*negative.text, "1");
    EXPECT_EQ(list(), "A1 B1 A2 B2 A3 B3 B4 B5");
}

TEST_F(FeedRepositoryTest, CursorScript) {
    make(false);
    using Fetch = std::function<Signal<int>()>;
    const Fetch nonCps = [&] { return repo_->fetchAdItems({kVLTFeedRevenueTypeNonCps}); };
    struct Step {
        const char* name;
        Fetch fetch;
        bool requests;                        // whether a request goes out
        std::optional<std::string> cursor;    // the cursor it sends
        std::function<void(std::size_t)> answer;  // answers request i
        const char* outcome;
        const char* list;
    };
    auto page = [&](int first, int count, std::optional<std::string> next) {
        return [=, this](std::size_t i) { ads_->succeed(i, makeAds(first, count), next); };
    };
    const Step steps[] = {
        {"page 1 gives c1", nonCps, true, std::nullopt, page(1, 2, "c1"), "1", "A1 A2"},
        {"page 2 sends c1 and fails", nonCps, true, "c1", [&](std::size_t i) { ads_->fail(i, 1); }, "e1", "A1 A2"},
        {"the failure kept c1; an empty page with a next cursor asks for that page at once", nonCps, true, "c1",
         [&](std::size_t i) {
             ads_->succeed(i, {}, "c2");
             ASSERT_EQ(ads_->calls.size(), i + 2);
             EXPECT_EQ(ads_->calls[i + 1].cursor, "c2");
             ads_->succeed(i + 1, makeAds(3, 1), std::nullopt);
         },
         "1", "A1 A2 A3"},
        {"an exhausted key sends nothing", nonCps, false, std::nullopt, nullptr, "e4", "A1 A2 A3"},
        {"another filter has its own cursor", [&] { return repo_->fetchAdItems({4, 5}); }, true, std::nullopt,
         page(4, 1, "d1"), "1", "A1 A2 A3 A4"},
        {"shopping per category", [&] { return repo_->fetchCpsAdItems(std::string("shoes")); }, true, std::nullopt,
         page(5, 1, "s1"), "1", "A1 A2 A3 A4 A5"},
        {"the same category goes on", [&] { return repo_->fetchCpsAdItems(std::string("shoes")); }, true, "s1",
         page(6, 1, "s2"), "1", "A1 A2 A3 A4 A5 A6"},
        {"another category starts over", [&] { return repo_->fetchCpsAdItems(std::nullopt); }, true, std::nullopt,
         page(7, 1, "t1"), "1", "A1 A2 A3 A4 A5 A6 A7"},
        {"reset rewinds every cursor",
         [&] {
             repo_->reset();
             return nonCps();
         },
         true, std::nullopt, page(8, 1, "c9"), "1", "A8"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t before = ads_->calls.size();
        auto outcome = listen(step.fetch());
        ASSERT_EQ(ads_->calls.size(), before + (step.requests ? 1 : 0));
        if (step.requests) {
            EXPECT_EQ(ads_->calls.back().cursor, step.cursor);
            step.answer(before);
        }
        EXPECT_EQ(*outcome.text, step.outcome);
        EXPECT_EQ(list(), step.list);
    }
    // What each kind asked for.
    EXPECT_EQ(ads_->calls[0].revenueTypes, (std::vector<VLTRevenueType>{-12}));
    EXPECT_EQ(ads_->calls[0].cpsCategory, std::nullopt);
    EXPECT_EQ(ads_->calls[6].revenueTypes, (std::vector<VLTRevenueType>{12}));
    EXPECT_EQ(ads_->calls[6].cpsCategory, "shoes");
}

TEST_F(FeedRepositoryTest, MixedFetchesAfterOneSideEnded) {
    make(true);
    // Articles end: the page is stored, the article cursor is exhausted.
    auto first = listen(repo_->fetchItems());
    ads_->succeed(0, makeAds(1, 1), "c1");
    articles_->succeed(0, makeArticles(1, 2), std::nullopt);
    EXPECT_EQ(*first.text, "1");
    EXPECT_EQ(articles_->calls[0].queryKey, "");  // the first page
    EXPECT_EQ(articles_->calls[0].size, 30u);
    EXPECT_EQ(articles_->calls[0].categories, (std::vector<std::string>{"news", "sports"}));

    // Later mixed fetches store their ads alone, without an article request.
    auto second = listen(repo_->fetchItems());
    EXPECT_EQ(articles_->calls.size(), 1u);
    ASSERT_EQ(ads_->calls.size(), 2u);
    EXPECT_EQ(ads_->calls[1].cursor, "c1");
    ads_->succeed(1, makeAds(2, 2), std::nullopt);
    EXPECT_EQ(*second.text, "1");
    EXPECT_EQ(list(), "A1 B1 B2 A2 A3");

    // Both ended: code 4, nothing sent; fetchArticleItems too.
    EXPECT_EQ(*listen(repo_->fetchItems()).text, "e4");
    EXPECT_EQ(*listen(repo_->fetchArticleItems()).text, "e4");
    EXPECT_EQ(ads_->calls.size(), 2u);
    EXPECT_EQ(articles_->calls.size(), 1u);

    // Without an article source the mixed page is the ads, and an article
    // fetch is an empty page at once.
    make(false);
    auto adsOnly = listen(repo_->fetchItems());
    ads_->succeed(2, makeAds(5, 2), "x");
    EXPECT_EQ(*adsOnly.text, "1");
    EXPECT_EQ(list(), "A5 A6");
    EXPECT_EQ(*listen(repo_->fetchArticleItems()).text, "e4");
}

// A repository made without an ad source holds a list without ads: no fetch
// reaches for the missing source, ad fetches fail with code 4 at once, and a
// mixed fetch stores its article page alone.
TEST_F(FeedRepositoryTest, WithoutAnAdSourceFetchesAskOnlyForArticles) {
    for (const bool articles : {false, true}) {
        SCOPED_TRACE(articles ? "articles on" : "articles off");
        repo_ = VLTFeedItemRepositoryImpl::create(
            nullptr,
            articles ? std::make_shared<VLTFeedArticleRemoteDataSource>("unit-1", articles_, std::nullopt) : nullptr,
            makeUnitManager(1));
        EXPECT_EQ(*listen(repo_->fetchAdItems({})).text, "e4");
        EXPECT_EQ(*listen(repo_->fetchCpsAdItems(std::string("cat"))).text, "e4");
        auto mixed = listen(repo_->fetchItems());
        if (articles) articles_->succeed(articles_->calls.size() - 1, makeArticles(1, 2), "q1");
        EXPECT_EQ(*mixed.text, articles ? "1" : "e4");
        EXPECT_EQ(list(), articles ? "B1 B2" : "");
    }
    EXPECT_TRUE(ads_->calls.empty());
    EXPECT_EQ(articles_->calls.size(), 1u);
}

// One side of a mixed page fails: the other side's page is kept (stored, its
// cursor moved on), the fetch fails with the error, and the next fetch asks
// the failed side for the same page again.
TEST_F(FeedRepositoryTest, AFailingSideKeepsThePageOfTheOther) {
    make(true);
    auto first = listen(repo_->fetchItems());
    ads_->succeed(0, makeAds(1, 1), "c1");
    articles_->succeed(0, makeArticles(1, 1), "q1");
    ASSERT_EQ(*first.text, "1");

    auto adsFailed = listen(repo_->fetchItems());
    ads_->fail(1, 3);
    articles_->succeed(1, makeArticles(2, 1), "q2");
    EXPECT_EQ(*adsFailed.text, "e3");
    EXPECT_EQ(list(), "A1 B1 B2");

    auto articlesFailed = listen(repo_->fetchItems());
    EXPECT_EQ(ads_->calls[2].cursor, "c1");
    EXPECT_EQ(articles_->calls[2].queryKey, "q2");
    ads_->succeed(2, makeAds(2, 1), "c2");
    articles_->fail(2, 1);
    EXPECT_EQ(*articlesFailed.text, "e1");
    EXPECT_EQ(list(), "A1 B1 B2 A2");

    auto both = listen(repo_->fetchItems());
    EXPECT_EQ(ads_->calls[3].cursor, "c2");
    EXPECT_EQ(articles_->calls[3].queryKey, "q2");
    ads_->succeed(3, makeAds(3, 1), "c3");
    articles_->succeed(3, makeArticles(3, 1), "q3");
    EXPECT_EQ(*both.text, "1");
    EXPECT_EQ(list(), "A1 B1 B2 A2 A3 B3");
}

// A page that adds nothing while the server gives a next cursor is followed
// by the next page at once, up to three such pages in a row.
TEST_F(FeedRepositoryTest, PagesThatAddNothingAreFollowedWhileTheServerHasMore) {
    struct Page {
        std::vector<int> ids;
        std::optional<std::string> next;
    };
    struct Case {
        const char* name;
        std::vector<Page> pages;
        const char* outcome;
        const char* list;
    };
    const Case cases[] = {
        {"empty, copies, then new ads", {{{}, "c1"}, {{1}, "c2"}, {{5}, "c3"}}, "1", "A1 A5"},
        {"three pages of nothing", {{{}, "c1"}, {{1}, "c2"}, {{}, "c3"}}, "e4", "A1"},
        {"an empty last page", {{{}, std::nullopt}}, "e4", "A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ads_->calls.clear();
        make(false);
        repo_->setItems(std::make_shared<const VLTFeedItemList>(VLTFeedItemList{VLTFeedItem::withAd(makeAd(1))}));
        auto outcome = listen(repo_->fetchAdItems({}));
        std::optional<std::string> sent;
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
            ASSERT_EQ(ads_->calls.size(), i + 1);
            EXPECT_EQ(ads_->calls[i].cursor, sent);
            std::vector<std::shared_ptr<VLTAd>> ads;
            for (int id : c.pages[i].ids) ads.push_back(makeAd(id));
            ads_->succeed(i, ads, c.pages[i].next);
            sent = c.pages[i].next;
        }
        EXPECT_EQ(ads_->calls.size(), c.pages.size());
        EXPECT_EQ(*outcome.text, c.outcome);
        EXPECT_EQ(list(), c.list);
    }
}

TEST_F(FeedRepositoryTest, OneRequestPerCursorKeyAndResetDropsWhatIsInFlight) {
    make(true);
    // Two fetches on one key (preload and screen, a load-more row shown twice).
    auto fetch = repo_->fetchItems();
    auto a = listen(fetch);
    auto b = listen(repo_->fetchItems());
    ASSERT_EQ(ads_->calls.size(), 1u);
    ASSERT_EQ(articles_->calls.size(), 1u);
    ads_->succeed(0, makeAds(1, 1), "c1");
    articles_->succeed(0, makeArticles(1, 1), "q1");
    EXPECT_EQ(*a.text, "1");
    EXPECT_EQ(*b.text, "1");
    EXPECT_EQ(list(), "A1 B1");

    // Once settled, the same cold signal fetches the next page.
    auto next = listen(fetch);
    ASSERT_EQ(ads_->calls.size(), 2u);
    EXPECT_EQ(ads_->calls[1].cursor, "c1");

    // reset fails the fetch in flight at once; its late reply is dropped and
    // a new fetch starts from the first page.
    std::vector<std::string> published;
    auto d = repo_->items().subscribe([&](const VLTFeedItems& items) { published.push_back(describe(*items)); });
    repo_->reset();
    EXPECT_EQ(*next.text, "e0");
    auto fresh = listen(repo_->fetchItems());
    ASSERT_EQ(ads_->calls.size(), 3u);
    EXPECT_EQ(ads_->calls[2].cursor, std::nullopt);
    ads_->succeed(1, makeAds(2, 1), "stale");
    articles_->succeed(1, makeArticles(2, 1), "stale");
    EXPECT_EQ(list(), "");
    ads_->succeed(2, makeAds(3, 1), "c1");
    articles_->succeed(2, makeArticles(3, 1), "q1");
    EXPECT_EQ(*fresh.text, "1");
    EXPECT_EQ(published, (std::vector<std::string>{"A1 B1", "", "A3 B3"}));
    d.dispose();
}

// The requests in flight (held by the transport until their replies) do not
// keep the repository alive; once it is gone, a late reply fails its fetch
// and the fetches waiting on it with code 0, as a reset does.
TEST_F(FeedRepositoryTest, AFetchInFlightDoesNotKeepTheRepositoryAlive) {
    const struct {
        const char* name;
        bool waiting;  // a mixed fetch waits for an article fetch
    } cases[] = {{"one fetch", false}, {"a fetch waiting for another", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(true);
        std::vector<Outcome> outcomes;
        if (c.waiting) outcomes.push_back(listen(repo_->fetchArticleItems()));
        outcomes.push_back(listen(repo_->fetchItems()));
        ASSERT_EQ(articles_->calls.size(), 1u);
        ASSERT_EQ(ads_->calls.size(), c.waiting ? 0u : 1u);
        std::weak_ptr<VLTFeedItemRepositoryImpl> weak = repo_;
        repo_.reset();
        EXPECT_TRUE(weak.expired());
        articles_->succeed(0, makeArticles(1, 1), "q1");
        if (!c.waiting) ads_->succeed(0, makeAds(1, 1), "c1");
        for (const auto& o : outcomes) EXPECT_EQ(*o.text, "e0");
        ads_->calls.clear();
        articles_->calls.clear();
    }
}

TEST_F(FeedRepositoryTest, AFetchSharingOnlySomeCursorsWaitsThenRunsItsOwnPages) {
    make(true);
    // An article fetch in flight; a mixed fetch needs the article cursor too,
    // but an ad page as well: it waits instead of taking the article page's outcome.
    auto articles = listen(repo_->fetchArticleItems());
    auto mixed = listen(repo_->fetchItems());
    EXPECT_TRUE(ads_->calls.empty());
    ASSERT_EQ(articles_->calls.size(), 1u);
    articles_->succeed(0, makeArticles(1, 1), "q1");
    EXPECT_EQ(*articles.text, "1");
    EXPECT_EQ(*mixed.text, "");
    ASSERT_EQ(ads_->calls.size(), 1u);
    ASSERT_EQ(articles_->calls.size(), 2u);
    EXPECT_EQ(articles_->calls[1].queryKey, "q1");  // the next article page
    ads_->succeed(0, makeAds(1, 1), "c1");
    articles_->succeed(1, makeArticles(2, 1), "q2");
    EXPECT_EQ(*mixed.text, "1");
    EXPECT_EQ(list(), "B1 A1 B2");

    // The other way round: an article fetch waits for a mixed fetch, and runs after its failure too.
    auto mixedAgain = listen(repo_->fetchItems());
    auto articlesAgain = listen(repo_->fetchArticleItems());
    ASSERT_EQ(articles_->calls.size(), 3u);
    ads_->fail(1, 1);
    articles_->succeed(2, makeArticles(3, 1), "q3");
    EXPECT_EQ(*mixedAgain.text, "e1");
    ASSERT_EQ(articles_->calls.size(), 4u);
    EXPECT_EQ(articles_->calls[3].queryKey, "q3");  // the failed mixed page kept its article half
    articles_->succeed(3, makeArticles(4, 1), "q4");
    EXPECT_EQ(*articlesAgain.text, "1");
    EXPECT_EQ(list(), "B1 A1 B2 B3 B4");

    // A reset fails the waiting fetch with the one in flight; nothing more is sent.
    auto inFlight = listen(repo_->fetchArticleItems());
    auto waiting = listen(repo_->fetchItems());
    repo_->reset();
    EXPECT_EQ(*inFlight.text, "e0");
    EXPECT_EQ(*waiting.text, "e0");
    EXPECT_EQ(ads_->calls.size(), 2u);
    EXPECT_EQ(articles_->calls.size(), 5u);
}

TEST_F(FeedRepositoryTest, AnItemAlreadyInTheListIsNotStoredAgain) {
    make(true);
    // The unfiltered page, then the first page of a filter that holds the same ads.
    auto first = listen(repo_->fetchItems());
    ads_->succeed(0, makeAds(1, 3), "c1");
    articles_->succeed(0, makeArticles(1, 2), "q1");
    ASSERT_EQ(*first.text, "1");
    ASSERT_EQ(list(), "A1 B1 A2 B2 A3");

    auto filtered = listen(repo_->fetchAdItems({4, 5}));
    ads_->succeed(1, {makeAd(2), makeAd(4), makeAd(4), makeAd(1)}, "d1");
    EXPECT_EQ(*filtered.text, "1");
    EXPECT_EQ(list(), "A1 B1 A2 B2 A3 A4");

    // A last page of copies alone adds nothing: it ends paging as an empty page does.
    auto copies = listen(repo_->fetchAdItems({4, 5}));
    ads_->succeed(2, {makeAd(3), makeAd(4)}, std::nullopt);
    EXPECT_EQ(*copies.text, "e4");
    EXPECT_EQ(list(), "A1 B1 A2 B2 A3 A4");

    // Ads and articles have ids of their own; items without an id are kept.
    auto mixed = listen(repo_->fetchItems());
    auto anonymous = std::make_shared<VLTAd>(Json::object(), "unit-1", platform::Clock::WallTime());
    ads_->succeed(3, {makeAd(1), anonymous, anonymous}, "c2");
    articles_->succeed(1, {makeArticle(4), makeArticle(2)}, "q2");
    EXPECT_EQ(*mixed.text, "1");
    EXPECT_EQ(list(), "A1 B1 A2 B2 A3 A4 B4 A? A?");

    // After a reset the ids are free again; setItems replaces the index.
    repo_->reset();
    auto again = listen(repo_->fetchAdItems({}));
    ads_->succeed(4, makeAds(1, 1), "c3");
    EXPECT_EQ(*again.text, "1");
    repo_->setItems(std::make_shared<const VLTFeedItemList>(VLTFeedItemList{VLTFeedItem::withAd(makeAd(9))}));
    auto after = listen(repo_->fetchAdItems({}));
    ads_->succeed(5, {makeAd(9), makeAd(1)}, "c4");
    EXPECT_EQ(*after.text, "1");
    EXPECT_EQ(list(), "A9 A1");
}

TEST_F(FeedRepositoryTest, PublishedListsAreSnapshotsInArrivalOrder) {
    make(false);
    std::vector<VLTFeedItems> published;
    auto d = repo_->items().subscribe([&](const VLTFeedItems& items) { published.push_back(items); });
    auto one = listen(repo_->fetchAdItems({}));
    auto two = listen(repo_->fetchCpsAdItems(std::nullopt));
    ads_->succeed(1, makeAds(5, 1), "s");  // the shopping page arrives first
    ads_->succeed(0, makeAds(1, 2), "c");
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(describe(*published[0]), "");
    EXPECT_EQ(describe(*published[1]), "A5");  // unchanged by the later store
    EXPECT_EQ(describe(*published[2]), "A5 A1 A2");
    d.dispose();
}

TEST_F(FeedRepositoryTest, DataSourcesPassTheirRequestsAndWrapFailures) {
    // Ads: unit, no size, filter, cursor and the facade's profile; every ad is
    // encoded and pooled before the page is sent.
    VLTFeedAdRemoteDataSource ads("unit-1", ads_);
    std::optional<VLTFeedAdResponse> page;
    auto signal = ads.loadAds({4}, std::string("cat"), std::string("c7"));
    EXPECT_TRUE(ads_->calls.empty());  // cold until subscribed
    signal.subscribe([&](const VLTFeedAdResponse& r) {
        page = r;
        for (const auto& ad : r.ads()) {
            EXPECT_EQ(ad->creative()->encodedClickUrl(), "https://ads.example/click?u=user-1");
            bool pooled = false;
            for (const auto& weak : VLTAdPool::sharedInstance()->pool()) pooled = pooled || weak.lock() == ad;
            EXPECT_TRUE(pooled);
        }
    });
    ASSERT_EQ(ads_->calls.size(), 1u);
    const auto& call = ads_->calls[0];
    EXPECT_EQ(call.unitId, "unit-1");
    EXPECT_EQ(call.size, std::nullopt);
    EXPECT_EQ(call.revenueTypes, (std::vector<VLTRevenueType>{4}));
    EXPECT_EQ(call.cpsCategory, "cat");
    EXPECT_EQ(call.cursor, "c7");
    EXPECT_EQ(call.profile, profile_);
    ads_->succeed(0, makeAds(1, 2), "next");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ads().size(), 2u);
    EXPECT_EQ(page->cursor(), "next");

    std::optional<platform::Error> error;
    ads.loadAds({}, std::nullopt, std::nullopt).subscribe({}, [&](const platform::Error& e) { error = e; });
    ads_->fail(1, 2);
    ASSERT_TRUE(error);
    ASSERT_TRUE(VLTError::fromStreamError(*error));
    EXPECT_EQ(VLTError::fromStreamError(*error)->code(), 2);

    // Articles: a nil cursor completes at once and requests nothing.
    VLTFeedArticleRemoteDataSource articles("unit-1", articles_, std::nullopt);
    bool completed = false;
    articles.loadArticles(std::nullopt).subscribe({}, {}, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(articles_->calls.empty());
    articles.loadArticles(std::string("q5")).subscribe({});
    ASSERT_EQ(articles_->calls.size(), 1u);
    EXPECT_EQ(articles_->calls[0].queryKey, "q5");
    EXPECT_TRUE(articles_->calls[0].categories.empty());
}

TEST_F(FeedRepositoryTest, AFetchOffTheMainThreadEndsTheProcessInCheckedBuilds) {
    if (!platform::kMainThreadChecks) GTEST_SKIP() << "the main-thread check is compiled out of release builds";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    make(false);
    EXPECT_DEATH(std::thread([&] { listen(repo_->fetchAdItems({})); }).join(),
                 "VLTFeedItemRepositoryImpl: a fetch called off the main thread");
}

}  // namespace
}  // namespace velotra
