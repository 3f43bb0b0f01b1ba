// A page of 50 ads from reply text to models, against parsing the same text
// alone; the last line gives the ratio of the two (goal: at most 2).
#include "core/Models/VLTAd.h"
#include "core/Utils/VLTJson.h"
#include "testing/Fixtures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using velotra::Json;

namespace {

// Fifty ads cycled from the recorded replies (image, video, VAST, shopping,
// event ads), each with its own id, in one "ads" reply.
const std::string& pageOf50Ads() {
    static const std::string text = [] {
        std::vector<Json> samples;
        for (const char* name : {"ads_image", "ads_video", "ads_vast", "ads_shopping", "ads_landed_event"}) {
            const Json page = velotra::testing::loadFixture(name);
            for (const Json& ad : page["result"]["ads"]) samples.push_back(ad);
        }
        Json ads = Json::array();
        for (int i = 0; i < 50; ++i) {
            Json ad = samples[static_cast<std::size_t>(i) % samples.size()];
            ad["id"] = 7000000 + i;
            ads.push_back(std::move(ad));
        }
        return Json{{"result", {{"ads", ads}, {"cursor", "eyJwYWdlIjoyfQ"}}}}.dump();
    }();
    return text;
}

void BM_ParseOnly(benchmark::State& state) {
    const std::string& text = pageOf50Ads();
    for (auto _ : state) {
        Json reply = Json::parse(text);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOnly);

void BM_ReplyToModels(benchmark::State& state) {
    const std::string& text = pageOf50Ads();
    const auto fetchedAt = velotra::platform::Clock::WallTime(std::chrono::seconds(1767225600));
    for (auto _ : state) {
        Json reply = Json::parse(text);
        std::vector<std::shared_ptr<velotra::VLTAd>> ads;
        const Json* result = velotra::json::readObject(reply, "result");
        if (const Json* list = result ? velotra::json::readArray(*result, "ads") : nullptr) {
            ads.reserve(list->size());
            for (const Json& entry : *list)
                if (entry.is_object()) ads.push_back(std::make_shared<velotra::VLTAd>(entry, "unit", fetchedAt));
        }
        auto cursor = result ? velotra::json::readString(*result, "cursor") : std::nullopt;
        benchmark::DoNotOptimize(ads);
        benchmark::DoNotOptimize(cursor);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pageOf50Ads().size()));
}
BENCHMARK(BM_ReplyToModels);

// Prints the usual table, then the ratio of models to parse alone.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved run reads as plain lines.
    RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                cpuPerIteration_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto parse = cpuPerIteration_.find("BM_ParseOnly");
        auto models = cpuPerIteration_.find("BM_ReplyToModels");
        if (parse != cpuPerIteration_.end() && models != cpuPerIteration_.end() && parse->second > 0)
            std::printf("ratio: %.2f (reply to models / parse only; goal <= 2)\n", models->second / parse->second);
    }

private:
    std::map<std::string, double> cpuPerIteration_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
