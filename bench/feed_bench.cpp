// Recomputing the home and offers rows after a publication of the feed's
// list: 10,000 items against 1,000, per item. The rows cost grows linearly
// when the ratio line stays near 1 (goal: at most 1.5).
//
// Appending a page to a shown list: the main thread's time from the page's
// arrival (stored, published, its rows made, the page's table reloaded and
// laid out with the reader at the end of the list) with 10,000 items already
// shown against 1,000. A page's cost does not grow with the list when the
// ratio line stays near 1 (goal: at most 1.5).
#include <velotra/feed/Data/VLTFeedItemRepositoryImpl.h>
#include <velotra/feed/ViewController/VLTFeedContainerViewController.h>
#include <velotra/feed/ViewModel/VLTFeedHomeViewModel.h>
#include <velotra/feed/ViewModel/VLTFeedOffersViewModel.h>
#include <velotra/feed/ViewModel/VLTFeedViewModelFactory.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/TableView.h>
#include <velotra/platform/UI/Window.h>

#include <benchmark/benchmark.h>

#include <velotra/bench/RatioReporter.h>

#include <cstdio>
#include <memory>
#include <string>

using velotra::Json;

namespace {

// A list like a long-scrolled feed: ads of the revenue types the tabs sort
// by, some priced and spotlighted shopping ads, and articles.
velotra::VLTFeedItems makeList(std::int64_t count) {
    static const char* const types[] = {"cpc", "cpl", "cpi", "cpe", "cpa", "cps", "cpk", "cpm"};
    auto items = std::make_shared<velotra::VLTFeedItemList>();
    for (std::int64_t i = 0; i < count; ++i) {
        if (i % 3 == 2) {
            items->push_back(velotra::VLTFeedItem::withArticle(std::make_shared<velotra::VLTArticle>(Json{{"id", i}})));
            continue;
        }
        const std::string type = types[i % 8];
        Json product = {{"price", type == "cps" ? 19.5 : 0.0}, {"is_spotlighted", i % 7 == 0}};
        Json ad = {{"id", i}, {"revenue_type", type}, {"landing_reward", 10}, {"product", product}};
        items->push_back(velotra::VLTFeedItem::withAd(
            std::make_shared<velotra::VLTAd>(ad, "unit-1", velotra::platform::Clock::WallTime{})));
    }
    return items;
}

void BM_HomeAndOffersRows(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    auto config = std::make_shared<velotra::VLTFeedConfig>("unit-1");
    config->setTabUiEnabled(true);
    config->setHomeTabEnabled(true);
    config->setFilterUiEnabled(true);
    config->setAutoLoadingEnabled(true);
    // Publications need no data source.
    auto repository = velotra::VLTFeedItemRepositoryImpl::create(nullptr, nullptr, nullptr);
    auto home = std::make_shared<velotra::VLTFeedHomeViewModel>();
    auto offers = std::make_shared<velotra::VLTFeedOffersViewModel>();
    for (const std::shared_ptr<velotra::VLTFeedTabViewModel>& model :
         {std::static_pointer_cast<velotra::VLTFeedTabViewModel>(home),
          std::static_pointer_cast<velotra::VLTFeedTabViewModel>(offers)}) {
        model->setConfig(config);
        model->setRepository(repository);
    }
    const auto list = makeList(count);
    for (auto _ : state) {
        repository->setItems(list);  // both view models recompute their rows
        benchmark::DoNotOptimize(offers->currentViewTypes().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_HomeAndOffersRows)->Arg(1000)->Arg(10000);

// A server that answers every ads request at once with the same page (its
// ids are new to the list each time the list is put back).
class PageSource : public velotra::VLTFeedAdDataSource {
public:
    explicit PageSource(velotra::VLTFeedAdResponse::AdList page) : page_(std::move(page)) {}
    velotra::platform::Signal<velotra::VLTFeedAdResponse> loadAds(const std::vector<velotra::VLTRevenueType>&,
                                                                 const std::optional<std::string>&,
                                                                 const std::optional<std::string>&) override {
        return velotra::platform::Signal<velotra::VLTFeedAdResponse>::just(velotra::VLTFeedAdResponse(page_, "next"));
    }

private:
    velotra::VLTFeedAdResponse::AdList page_;
};

// An ad of the appended page, new to every list makeList() makes.
std::shared_ptr<velotra::VLTAd> pageAd(int i) {
    Json ad = {{"id", 1'000'000 + i}, {"revenue_type", "cpc"}, {"landing_reward", 10}};
    return std::make_shared<velotra::VLTAd>(ad, "unit-1", velotra::platform::Clock::WallTime{});
}

// The default single list on a shown page, its ads asked of `source`.
struct ShownSingleList {
    explicit ShownSingleList(std::shared_ptr<velotra::VLTFeedAdDataSource> source)
        : repository(velotra::VLTFeedItemRepositoryImpl::create(std::move(source), nullptr, nullptr)) {
        config->setAutoLoadingEnabled(true);
        auto model = velotra::VLTFeedViewModelFactory::createForTabType(velotra::VLTFeedTabTypeSingleList);
        model->setConfig(config);
        model->setRepository(repository);
        screen = velotra::VLTFeedContainerViewController::create(config, model, {});
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }

    // Puts `list` back, shown, with the reader at its end.
    void putBack(const velotra::VLTFeedItems& list) {
        repository->setItems(list);
        settle();
        const auto& table = screen->scrollView();
        table->setContentOffset(velotra::platform::Point{0, table->maximumContentOffset().y});
        window->layoutIfNeeded();
    }

    void settle() {
        velotra::platform::RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
    }

    std::size_t rows() const { return screen->scrollView()->numberOfRows(0); }

    std::shared_ptr<velotra::VLTFeedConfig> config = std::make_shared<velotra::VLTFeedConfig>("unit-1");
    std::shared_ptr<velotra::VLTFeedItemRepositoryImpl> repository;
    std::shared_ptr<velotra::VLTFeedContainerViewController> screen;
    std::shared_ptr<velotra::platform::Window> window =
        std::make_shared<velotra::platform::Window>(velotra::platform::Rect::make(0, 0, 375, 812));
};

void BM_AppendPage(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    constexpr int kPage = 20;
    velotra::VLTFeedAdResponse::AdList page;
    for (int i = 0; i < kPage; ++i) page.push_back(pageAd(i));
    ShownSingleList feed(std::make_shared<PageSource>(std::move(page)));
    const auto list = makeList(count);
    for (auto _ : state) {
        state.PauseTiming();
        feed.putBack(list);  // the list as it was before the page
        state.ResumeTiming();
        feed.repository->fetchItems().subscribe({});  // the page arrives
        feed.settle();
        benchmark::DoNotOptimize(feed.rows());
    }
    if (static_cast<std::int64_t>(feed.repository->currentItems()->size()) != count + kPage)
        state.SkipWithError("the page was not appended");
}
BENCHMARK(BM_AppendPage)->Arg(1000)->Arg(10000);

// The same page on the road every publication took before a page was told
// apart from a new list: the list with the page put in whole (setItems),
// every row made again and the table reloaded.
void BM_AppendPageAsNewList(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    // A load-more row the clock finds on screen asks a server with nothing more.
    ShownSingleList feed(std::make_shared<PageSource>(velotra::VLTFeedAdResponse::AdList{}));
    const auto list = makeList(count);
    auto longer = std::make_shared<velotra::VLTFeedItemList>(*list);
    for (int i = 0; i < 20; ++i) longer->push_back(velotra::VLTFeedItem::withAd(pageAd(i)));
    const velotra::VLTFeedItems withPage = longer;
    for (auto _ : state) {
        state.PauseTiming();
        feed.putBack(list);
        state.ResumeTiming();
        feed.repository->setItems(withPage);
        feed.settle();
        benchmark::DoNotOptimize(feed.rows());
    }
}
BENCHMARK(BM_AppendPageAsNewList)->Arg(1000)->Arg(10000);

}  // namespace

int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        velotra::bench::RatioReporter::printRatio("ratio: ", r.cpu("BM_HomeAndOffersRows/10000") / 10000,
                                                  r.cpu("BM_HomeAndOffersRows/1000") / 1000,
                                                  " (rows per item, 10,000 / 1,000 items; goal <= 1.5)");
        velotra::bench::RatioReporter::printRatio("ratio: ", r.cpu("BM_AppendPage/10000"), r.cpu("BM_AppendPage/1000"),
                                                  " (main thread per appended page, 10,000 / 1,000 items; goal <= 1.5)");
        velotra::bench::RatioReporter::printRatio(
            "ratio: ", r.cpu("BM_AppendPageAsNewList/10000"), r.cpu("BM_AppendPageAsNewList/1000"),
            " (the same page put in as a new list, every row made again: the road before; 10,000 / 1,000 items)");
    });
}
