// A page of 50 ads from reply text to models, through the request layer's
// reply reader (depth check, parse, null removal) as a real reply goes,
// against parsing the same text alone; the last line gives the median ratio
// of the two (goal: at most 2).
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Network/VLTHttpClient.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/testing/Fixtures.h>

#include <benchmark/benchmark.h>

#include <velotra/bench/RatioReporter.h>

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
    velotra::VLTHttpResponse response;
    response.statusCode = 200;
    response.body = text;
    for (auto _ : state) {
        Json reply = velotra::http::parseJsonReply(response, false).first;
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

}  // namespace

// The ratio of models to parse alone.
int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        r.printMedianRatio("ratio: ", "BM_ReplyToModels", "BM_ParseOnly", false,
                           " (reply to models / parse only, CPU time; goal <= 2)");
    });
}
