// The three tab view models: rows for a list, load more and category choice.
#include <velotra/feed/ViewModel/VLTFeedHomeViewModel.h>
#include <velotra/feed/ViewModel/VLTFeedOffersViewModel.h>
#include <velotra/feed/ViewModel/VLTFeedShoppingViewModel.h>
#include <velotra/feed/ViewModel/VLTFeedViewModelFactory.h>
#include <velotra/feed/Data/VLTFeedAdRemoteDataSource.h>
#include <velotra/feed/Data/VLTFeedItemRepositoryImpl.h>
#include <velotra/testing/FeedTestSupport.h>
#include <velotra/testing/FeedViewModelTestSupport.h>
#include <velotra/core/Network/VLTError.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using namespace velotra::testing;

// Builds a config from the four switches the cases vary, always in the order tab UI, home tab,
// filter UI, auto loading; makeConfig(true, true, false, true) is a tab UI with a home tab, no
// filter row and auto loading on.
std::shared_ptr<VLTFeedConfig> makeConfig(bool tabUi, bool home, bool filterUi, bool autoLoading) {
    auto config = std::make_shared<VLTFeedConfig>("unit-1");
    config->setTabUiEnabled(tabUi);
    config->setHomeTabEnabled(home);
    config->setFilterUiEnabled(filterUi);
    config->setAutoLoadingEnabled(autoLoading);
    return config;
}

template <class Model>
std::shared_ptr<Model> attach(std::shared_ptr<Model> model, std::shared_ptr<VLTFeedConfig> config,
                              std::shared_ptr<FakeRepository> repository) {
    model->setConfig(std::move(config));
    model->setRepository(std::move(repository));
    return model;
}

// Checks the static row builder alone, with no repository or timers; each case is a list, the
// auto-loading switch and the expected description of the rows.
TEST(FeedHomeViewModelTest, RowsOfAList) {
    // Every shopping ad here has the same spec apart from its id; ads 7 and 8 from it form the
    // second carousel of the first case.
    auto spotlightedShop = [](int id) { return makeAd(AdSpec{id, "cps", 0, 30, true}); };
    struct Case {
        const char* name;
        VLTFeedItemList items;
        bool autoLoading;
        const char* rows;
    };
    // Ads 1 to 6 come first, then shopping ads and articles alternate; the expected rows keep the
    // articles in list order after both carousels, and only ads 1 to 5 appear in the top-offers
    // carousel.
    VLTFeedItemList sixAndTwo = adItems(makeAds(1, 6));
    sixAndTwo.push_back(VLTFeedItem::withAd(spotlightedShop(7)));
    sixAndTwo.push_back(VLTFeedItem::withArticle(makeArticle(9)));
    sixAndTwo.push_back(VLTFeedItem::withAd(spotlightedShop(8)));
    sixAndTwo.push_back(VLTFeedItem::withArticle(makeArticle(10)));
    // The last cases pin the tail rule: an empty list gives one error row even with auto loading
    // on, and auto loading off adds no load-more row after rows that exist.
    const Case cases[] = {
        {"six free cpc ads, two spotlighted shopping ads", sixAndTwo, true,
         "Carousel[Top offers:1,2,3,4,5 nav] Carousel[Hot shopping deals:7,8 nav shop] Article9 Article10 LoadMore"},
        {"groups in order 1, 10, 6", adItems({makeAd(1, "cpa"), makeAd(2, "cpl"), makeAd(3, "cpc")}), false,
         "Carousel[Top offers:3,2,1 nav]"},
        {"priced ads are no top offers", adItems({makeAd(AdSpec{1, "cpc", 0, 9.5})}), true, "LoadMore"},
        {"articles only", {VLTFeedItem::withArticle(makeArticle(1))}, false, "Article1"},
        {"empty", {}, true, "Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE prefixes any mismatch with the case name, so a failing row string can be
        // traced to its case.
        EXPECT_EQ(describe(VLTFeedHomeViewModel::rows(c.items, c.autoLoading)), c.rows);
    }
}

// One load at a time; a failed request keeps the load-more row and the next
// load waits out the back-off; a load that brings nothing ends paging.
TEST(FeedHomeViewModelTest, LoadMoreFetchesArticlesOnceAtATimeAndEndsWhenNothingCame) {
    // Timers in the model run on this clock, so a back-off ends only when the test advances it.
    ScreenHarness harness;  // the manual clock and the main queue
    auto repo = std::make_shared<FakeRepository>();
    repo->setItems({VLTFeedItem::withArticle(makeArticle(1))});
    auto model = attach(std::make_shared<VLTFeedHomeViewModel>(), makeConfig(true, true, false, true), repo);
    EXPECT_EQ(describe(model->currentViewTypes()), "Article1 LoadMore");

    model->loadMoreItems();
    // Same selection as the running load, so the second call is dropped rather than queued; the
    // fake records exactly one "articles" fetch.
    model->loadMoreItems();  // its own fetch still runs
    EXPECT_EQ(repo->calls, (std::vector<std::string>{"articles"}));
    // A time-out is not the end of paging, so the load-more row stays for the page to ask again.
    repo->pending[0].fail(VLTError(VLTErrorCodeTimeout).streamError());
    EXPECT_EQ(describe(model->currentViewTypes()), "Article1 LoadMore");

    // The failed load stored nothing, so this request waits out the back-off; no second fetch
    // exists until the clock moves.
    model->loadMoreItems();  // too soon: it goes out when the back-off ends
    EXPECT_EQ(repo->calls.size(), 1u);
    // One second ends this first back-off, and the waiting load goes out by itself, without
    // another loadMoreItems.
    harness.advance(1.0);
    ASSERT_EQ(repo->calls.size(), 2u);
    // Completing with no value ends paging: the same list is republished without its load-more
    // row.
    repo->pending[1].complete();  // ended without a value: paging ended
    EXPECT_EQ(describe(model->currentViewTypes()), "Article1");

    // The next publication puts the row back; auto loading off never loads.
    repo->setItems({VLTFeedItem::withArticle(makeArticle(1)), VLTFeedItem::withArticle(makeArticle(2))});
    EXPECT_EQ(describe(model->currentViewTypes()), "Article1 Article2 LoadMore");
    // Auto loading off makes loadMoreItems a no-op; five seconds of clock show that no deferred
    // timer sends a fetch either.
    model->setConfig(makeConfig(true, true, false, false));
    model->loadMoreItems();
    harness.advance(5.0);
    EXPECT_EQ(repo->calls.size(), 2u);
}

// Six items, one of each kind the filter cases tell apart: free ads of types cpc, cpi, cpe and
// cpa, a priced cps ad (id 4) and an article (id 5).
VLTFeedItemList offersList() {
    return {VLTFeedItem::withAd(makeAd(1, "cpc")),        VLTFeedItem::withAd(makeAd(2, "cpi")),
            VLTFeedItem::withAd(makeAd(3, "cpe")),        VLTFeedItem::withAd(makeAd(AdSpec{4, "cps", 0, 20})),
            VLTFeedItem::withArticle(makeArticle(5)),     VLTFeedItem::withAd(makeAd(6, "cpa"))};
}

// A new repository and model per case, so no selection, back-off or earlier load carries over
// between cases.
TEST(FeedOffersViewModelTest, FilterOverTabHomeCategoryKindAndPrice) {
    struct Case {
        const char* name;
        bool tabUi, home, filterUi, autoLoading;
        std::optional<std::string> selected;
        const char* rows;
    };
    // Per the expected rows, the category row depends only on the filter switch, even with tab UI
    // off where the selection is ignored; with the home tab, ad 4 and article 5 drop out; without
    // it, only ad 4.
    const Case cases[] = {
        {"tab UI off takes the list whole", false, false, false, true, std::nullopt, "Ad1 Ad2 Ad3 Ad4 Article5 Ad6 LoadMore"},
        {"tab UI off ignores a category", false, false, true, false, "Mission",
         "Category[SNS,Participation,Mission] Ad1 Ad2 Ad3 Ad4 Article5 Ad6"},
        {"with home: free ads only", true, true, false, false, std::nullopt, "Ad1 Ad2 Ad3 Ad6"},
        {"without home: articles stay", true, false, false, false, std::nullopt, "Ad1 Ad2 Ad3 Article5 Ad6"},
        {"participation keeps cpi and cpe", true, true, true, true, "Participation",
         "Category[SNS,Participation,Mission] Ad2 Ad3 LoadMore"},
        {"mission without home", true, false, false, false, "Mission", "Ad6"},
        {"no match", true, true, false, false, "SNS", "Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto repo = std::make_shared<FakeRepository>();
        repo->setItems(offersList());
        auto model = attach(std::make_shared<VLTFeedOffersViewModel>(),
                            makeConfig(c.tabUi, c.home, c.filterUi, c.autoLoading), repo);
        // A nullopt selection skips didSelectCategory, so those cases show the model's state right
        // after attach.
        if (c.selected) model->didSelectCategory(c.selected);
        EXPECT_EQ(describe(model->currentViewTypes()), c.rows);
    }
}

// The call string is the fake repository's record of which fetch ran and with what arguments; each
// case must make exactly one.
TEST(FeedOffersViewModelTest, LoadMoreAsksForTheTabsNextPage) {
    struct Case {
        const char* name;
        bool tabUi, home;
        std::optional<std::string> selected;
        const char* call;
    };
    const Case cases[] = {
        {"home, nothing selected", true, true, std::nullopt, "ads -12"},
        {"home, participation", true, true, "Participation", "ads 4,5"},
        {"no home, mission", true, false, "Mission", "ads 6"},
        {"no home, nothing selected", true, false, std::nullopt, "items"},
        {"single list", false, false, std::nullopt, "items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto repo = std::make_shared<FakeRepository>();
        // Every item matches, so a selection loads nothing by itself.
        repo->setItems(adItems({makeAd(1, "cpi"), makeAd(2, "cpa"), makeAd(3, "cpl")}));
        // Filter UI off and auto loading on, so loadMoreItems is never dropped for the switch.
        auto model = attach(std::make_shared<VLTFeedOffersViewModel>(), makeConfig(c.tabUi, c.home, false, true), repo);
        if (c.selected) model->didSelectCategory(c.selected);
        model->loadMoreItems();
        EXPECT_EQ(repo->calls, (std::vector<std::string>{c.call}));
    }
}

// A page stored on the list the rows show gives rows for the page alone: the
// rows before it are the same objects, and the whole is what rows made from
// the whole list would be (category row, filter, tail), from an error row on.
TEST(FeedOffersViewModelTest, APageAppendedToTheListAddsItsRowsBeforeTheTail) {
    // A real repository over a fake ad request, so pages go through the repository's append path
    // and not a replaced list.
    struct Case {
        const char* name;
        bool tabUi, home, filterUi;
    };
    const Case cases[] = {
        {"single list", false, false, false},
        {"offers beside home, with the category row", true, true, true},
        {"offers alone", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = std::make_shared<velotra::testing::FakeAdRequest>();
        auto repository = VLTFeedItemRepositoryImpl::create(
            std::make_shared<VLTFeedAdRemoteDataSource>("unit-1", request), nullptr, nullptr);
        auto model = std::make_shared<VLTFeedOffersViewModel>();
        model->setConfig(makeConfig(c.tabUi, c.home, c.filterUi, true));
        model->setRepository(repository);
        // Three pages: the first replaces the error row, the next two append to a list the rows
        // were already made from.
        for (int page = 0; page < 3; ++page) {
            const auto before = model->currentViewTypes();
            model->loadMoreItems();
            // One request per loadMoreItems: the previous page succeeded, so no back-off delays
            // this one.
            ASSERT_EQ(request->calls.size(), static_cast<std::size_t>(page + 1));
            // Priced and free ads, of types some tabs filter out.
            request->succeed(page, {makeAd(AdSpec{page * 3 + 1, "cpc"}), makeAd(AdSpec{page * 3 + 2, "cps", 0, 9}),
                                    makeAd(AdSpec{page * 3 + 3, "cpi"})},
                             "c" + std::to_string(page + 1));
            const auto rows = model->currentViewTypes();
            // The appended rows must describe the same as rows built from the whole stored list,
            // so the append path and the full rebuild agree.
            EXPECT_EQ(describe(rows), describe(model->rows(*repository->currentItems()))) << "page " << page;
            // Page 0 is skipped: the rows before it were only the error row, which is not kept.
            if (page == 0) continue;
            // i + 1 < size leaves out the previous tail row, since new page rows go in before the
            // tail.
            for (std::size_t i = 0; i + 1 < before.size(); ++i)
                EXPECT_EQ(rows.at(i), before[i]) << "page " << page << " row " << i << " made again";
        }
    }
}

// Auto loading on: a selection with no matching item loads that category's page at once.
TEST(FeedOffersViewModelTest, SelectingACategoryWithoutMatchShowsErrorAndLoadsItsPage) {
    auto repo = std::make_shared<FakeRepository>();
    repo->setItems(adItems({makeAd(1, "cpc")}));
    auto model = attach(std::make_shared<VLTFeedOffersViewModel>(), makeConfig(true, true, false, true), repo);
    model->didSelectCategory(std::string("SNS"));
    EXPECT_EQ(describe(model->currentViewTypes()), "Error");
    EXPECT_EQ(repo->calls, (std::vector<std::string>{"ads 10,9,11,13,7"}));

    // The page arrives: the rows follow the stored list.
    repo->setItems(adItems({makeAd(1, "cpc"), makeAd(2, "cpl")}));
    repo->pending[0].sendValue(1);
    EXPECT_EQ(describe(model->currentViewTypes()), "Ad2 LoadMore");
    // Clearing the selection rebuilds from the stored list and fetches nothing, as the call count
    // checks.
    model->didSelectCategory(std::nullopt);
    EXPECT_EQ(describe(model->currentViewTypes()), "Ad1 Ad2 LoadMore");
    EXPECT_EQ(repo->calls.size(), 1u);
}

// The shopping tab asks for its categories on a published list, with one request out at a time,
// until an answer is a JSON array.
TEST(FeedShoppingViewModelTest, CategoriesAreAskedUntilAnArrayArrivesOneRequestAtATime) {
    testing::installFakeDevice();
    auto categories = std::make_shared<FakeCategoryRepository>();
    auto repo = std::make_shared<FakeRepository>();
    auto model = attach(std::make_shared<VLTFeedShoppingViewModel>(std::make_shared<MivoGetCpsCategoriesUseCase>(categories)),
                        makeConfig(true, true, true, false), repo);
    // The rows wait for the answer; a second publication asks nothing more.
    repo->setItems(adItems({makeAd(AdSpec{1, "cps", 0, 10, false, "Shoes"})}));
    // The cps ad is in the list, yet the rows stay the error row until this first request answers.
    EXPECT_EQ(categories->pending.size(), 1u);
    EXPECT_EQ(describe(model->currentViewTypes()), "Error");

    struct Step {
        const char* name;
        Json reply;  // null: the request fails
        const char* rows;
    };
    // Neither an object nor a failure counts as an answer: the rows appear without a category row,
    // and the next publication asks again. From an array, only text entries become categories.
    const Step steps[] = {
        {"an object is no answer", Json{{"categories", Json::array({"Shoes"})}}, "Cps1"},
        {"a failure is no answer", Json(), "Cps1"},
        {"text entries of an array", Json::array({"Shoes", 3, "Bags", nullptr}), "Category[Shoes,Bags] Cps1"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        // Republishing the same list is what triggers each further request; step 0 answers the one
        // made at setup.
        if (i > 0) repo->setItems(repo->currentItems());  // the next publication asks again
        ASSERT_EQ(categories->pending.size(), i + 1);
        if (steps[i].reply.is_null())
            categories->pending[i].fail(platform::Error("D", 1));
        else
            categories->pending[i].sendValue(steps[i].reply);
        EXPECT_EQ(describe(model->currentViewTypes()), steps[i].rows);
    }
    // Known once: no more requests.
    repo->setItems(repo->currentItems());
    EXPECT_EQ(categories->pending.size(), 3u);
}

// Five ads over three categories; the expected rows show ads 1 and 3 in the carousel and the
// priced cps ads 1, 2 and 4 as their own rows.
TEST(FeedShoppingViewModelTest, RowsOfTheChosenCategoryAndItsLoadMore) {
    auto repo = std::make_shared<FakeRepository>();
    repo->setItems(adItems({makeAd(AdSpec{1, "cps", 0, 10, true, "Shoes"}), makeAd(AdSpec{2, "cps", 0, 12, false, "Bags"}),
                            makeAd(AdSpec{3, "cpc", 0, 0, true, "Shoes"}), makeAd(AdSpec{4, "cps", 0, 8, false, "Shoes"}),
                            makeAd(AdSpec{5, "cpc", 0, 0, false, "Toys"})}));
    auto model = attach(std::make_shared<VLTFeedShoppingViewModel>(
                            std::make_shared<MivoGetCpsCategoriesUseCase>(std::make_shared<FakeCategoryRepository>())),
                        makeConfig(true, true, false, true), repo);
    EXPECT_EQ(describe(model->currentViewTypes()), "Carousel[Hot shopping deals:1,3 shop] Cps1 Cps2 Cps4 LoadMore");
    // Selecting Shoes filters the cps rows to 1 and 4; the carousel stays as it was, and nothing
    // is loaded because the category has ads.
    model->didSelectCategory(std::string("Shoes"));
    EXPECT_EQ(describe(model->currentViewTypes()), "Carousel[Hot shopping deals:1,3 shop] Cps1 Cps4 LoadMore");
    EXPECT_TRUE(repo->calls.empty());
    // The category holds an ad, though none with a price: no row, but nothing loaded either.
    model->didSelectCategory(std::string("Toys"));
    EXPECT_EQ(describe(model->currentViewTypes()), "Error");
    EXPECT_TRUE(repo->calls.empty());
    model->didSelectCategory(std::string("Hats"));  // no ad of the category: load it at once
    EXPECT_EQ(describe(model->currentViewTypes()), "Error");
    // Hats has no ad in the list, so its page is asked at once with the category name.
    EXPECT_EQ(repo->calls, (std::vector<std::string>{"cps Hats"}));
    // A failed category load keeps the error row.
    repo->pending[0].fail(platform::Error("D", 1));
    EXPECT_EQ(describe(model->currentViewTypes()), "Error");
}

// Maps tab-type numbers to models; a type without a model gives null.
TEST(FeedViewModelFactoryTest, TabTypes) {
    testing::installFakeDevice();
    const std::pair<int, const char*> cases[] = {{0, "home"}, {1, "offers"}, {2, "offers"},
                                                 {3, "offers"}, {4, "shopping"}, {7, "none"}};
    for (const auto& [type, kind] : cases) {
        auto model = VLTFeedViewModelFactory::createForTabType(type);
        std::string got = !model ? "none"
                          : std::dynamic_pointer_cast<VLTFeedHomeViewModel>(model)     ? "home"
                          : std::dynamic_pointer_cast<VLTFeedOffersViewModel>(model)   ? "offers"
                          : std::dynamic_pointer_cast<VLTFeedShoppingViewModel>(model) ? "shopping"
                                                                                        : "other";
        EXPECT_EQ(got, kind) << type;
        if (!model) continue;
        // Until a repository is set, a page shows one error row.
        std::string rows;
        // The rows subject replays its current value when subscribed, so rows is already set when
        // subscribe returns.
        model->viewTypes().subscribe([&](const VLTFeedViewTypes& v) { rows = describe(v); });
        EXPECT_EQ(rows, "Error");
    }
}

}  // namespace
}  // namespace velotra

namespace velotra {
namespace {

// The model is dropped while its fetch is still pending, to show that neither the fetch nor the
// list subscription holds it.
TEST(FeedTabViewModelTest, NothingButItsOwnerKeepsATabViewModelAlive) {
    using namespace velotra::testing;
    auto repo = std::make_shared<FakeRepository>();
    repo->setItems({VLTFeedItem::withArticle(makeArticle(1))});
    auto model = attach(std::make_shared<VLTFeedHomeViewModel>(), makeConfig(true, true, false, true), repo);
    model->loadMoreItems();  // a fetch in flight holds no strong reference either
    std::weak_ptr<VLTFeedHomeViewModel> weak = model;
    // One subscriber: the model's subscription to the repository's list.
    EXPECT_EQ(repo->subject.subscriberCount(), 1u);
    model.reset();
    EXPECT_TRUE(weak.expired());
    // Destroying the model ends its list subscription, so the repository is left with no
    // subscriber.
    EXPECT_EQ(repo->subject.subscriberCount(), 0u);
    // The pending fetch fails after the model is gone; its handler finds no model to update.
    repo->pending[0].fail(platform::Error("D", 1));  // its late outcome reaches no one
}

}  // namespace
}  // namespace velotra
