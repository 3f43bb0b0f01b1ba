// Recomputing the home and offers rows after a publication of the feed's
// list: 10,000 items against 1,000, per item. The rows cost grows linearly
// when the ratio line stays near 1 (goal: at most 1.5).
#include <velotra/feed/Data/VLTFeedItemRepositoryImpl.h>
#include <velotra/feed/ViewModel/VLTFeedHomeViewModel.h>
#include <velotra/feed/ViewModel/VLTFeedOffersViewModel.h>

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

}  // namespace

int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        velotra::bench::RatioReporter::printRatio("ratio: ", r.cpu("BM_HomeAndOffersRows/10000") / 10000,
                                                  r.cpu("BM_HomeAndOffersRows/1000") / 1000,
                                                  " (rows per item, 10,000 / 1,000 items; goal <= 1.5)");
    });
}
