// One impression-tracker tick over 100 and over 1,000 tracked views in a
// window, each against the bare visibility test of the same views (what a
// tick cannot avoid: the question "can a person see it", asked of each view
// in one scene, which reads the window's tree once, as a tick does). Goals: the tick costs at most 1.5x the bare tests, and
// its cost per view at 1,000 views stays within 1.5x of that at 100.
#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Visibility.h>
#include <velotra/platform/UI/Window.h>

#include <benchmark/benchmark.h>

#include <velotra/bench/RatioReporter.h>

#include <memory>
#include <vector>

using velotra::MivoImpressionTracker;
using velotra::platform::Rect;
using velotra::platform::View;

namespace {

class TrackedView : public View, public velotra::MivoImpressionTrackableView {
public:
    using View::View;
    bool shouldTrackImpression() override { return true; }
    void viewDidImpressed() override { ++impressions; }
    int impressions = 0;
};

// A 320x568 window of ten bands, ten rows each, and count / 100 tracked
// views side by side in each row: the same depth for every count.
struct Scene {
    std::shared_ptr<velotra::platform::Window> window =
        std::make_shared<velotra::platform::Window>(Rect::make(0, 0, 320, 568));
    std::vector<std::shared_ptr<TrackedView>> views;

    explicit Scene(std::int64_t count) {
        window->makeKeyAndVisible();
        const std::int64_t perRow = count / 100;
        const double bandHeight = 568.0 / 10, rowHeight = bandHeight / 10, width = 320.0 / static_cast<double>(perRow);
        for (int b = 0; b < 10; ++b) {
            auto band = std::make_shared<View>(Rect::make(0, b * bandHeight, 320, bandHeight));
            window->addSubview(band);
            for (int r = 0; r < 10; ++r) {
                auto row = std::make_shared<View>(Rect::make(0, r * rowHeight, 320, rowHeight));
                band->addSubview(row);
                for (std::int64_t c = 0; c < perRow; ++c) {
                    auto view = std::make_shared<TrackedView>(
                        Rect::make(static_cast<double>(c) * width, 0, width, rowHeight));
                    row->addSubview(view);
                    views.push_back(view);
                }
            }
        }
    }
};

void BM_TrackerTick(benchmark::State& state) {
    Scene scene(state.range(0));
    auto& tracker = MivoImpressionTracker::sharedInstance();
    for (const auto& v : scene.views) tracker.registerView(v);
    tracker.trackImpression();  // the first tick queues the visible notices
    velotra::platform::RunLoop::main().runUntilIdle();
    for (auto _ : state) tracker.trackImpression();
    for (const auto& v : scene.views) tracker.deregisterView(v);
    velotra::platform::RunLoop::main().runUntilIdle();
    tracker.stop();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TrackerTick)->Arg(100)->Arg(1000);

void BM_BareVisibility(benchmark::State& state) {
    Scene scene(state.range(0));
    const double share = MivoImpressionTracker::sharedInstance().minimumAreaRatio();
    velotra::platform::SeenScene seen;
    for (auto _ : state) {
        seen.forget();  // each tick reads the tree again
        for (const auto& v : scene.views) benchmark::DoNotOptimize(seen.canBeSeen(*v, share));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareVisibility)->Arg(100)->Arg(1000);

}  // namespace

int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        using velotra::bench::RatioReporter;
        RatioReporter::printRatio("ratio: ", r.cpu("BM_TrackerTick/100"), r.cpu("BM_BareVisibility/100"),
                                  " (tick / bare visibility tests, 100 views; goal <= 1.5)");
        RatioReporter::printRatio("ratio: ", r.cpu("BM_TrackerTick/1000"), r.cpu("BM_BareVisibility/1000"),
                                  " (tick / bare visibility tests, 1,000 views; goal <= 1.5)");
        RatioReporter::printRatio("ratio: ", r.cpu("BM_TrackerTick/1000") / 1000, r.cpu("BM_TrackerTick/100") / 100,
                                  " (tick per view, 1,000 / 100 views; goal <= 1.5)");
    });
}
