// A page of 50 ads from reply bytes to pooled models with encoded click URLs
// (what the ad loader does with a reply), against parsing the same bytes
// alone; the last lines give the ratio of the two (goal: at most 3) and the
// click-URL encodes per second.
#include "core/Ad/VLTAdLoader.h"
#include "core/Ad/VLTAdPool.h"
#include "core/Ad/VLTAdRequest.h"
#include "core/Ad/VLTClickUrlEncoder.h"
#include "core/Models/VLTAd.h"
#include "core/Models/VLTUserProfile.h"
#include "core/Utils/VLTJson.h"
#include "testing/Fixtures.h"

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <cstdio>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using velotra::Json;

namespace {

// A click URL as the campaign API sends it: the twelve signed fields, the
// macros the encoder fills, and the check.
std::string clickUrlTemplate(int id) {
    const std::string n = std::to_string(id);
    return "https://campaign.velotra.example/api/click?device_id=700001"
           "&ifa=00000000-0000-0000-0000-000000000000&unit_device_token=__unit_device_token__&app_id=app-1"
           "&unit_id=unit-1&campaign_id=" + n + "&campaign_type=cpc&campaign_name=Spring%20sale"
           "&campaign_owner_id=9&campaign_is_media=0&slot=__slot__&reward=__reward__"
           "&base_reward=__base_reward__&ts=__device_timestamp__&payload=__campaign_payload__"
           "&extra=__campaign_extra__&ifv=__ifv__&check=__check__";
}

// Fifty ads cycled from the recorded replies, each with its own id and a
// click URL with macros, in one "ads" reply.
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
            ad["creative"]["click_url"] = clickUrlTemplate(7000000 + i);
            ads.push_back(std::move(ad));
        }
        return Json{{"result", {{"ads", ads}, {"cursor", "eyJwYWdlIjoyfQ"}}}}.dump();
    }();
    return text;
}

std::shared_ptr<velotra::VLTUserProfile> profile() {
    static const auto p = velotra::VLTUserProfile::fromDictionary(
        {{"user_id", "user-42"}, {"ifv", "6F9619FF-8B86-D011-B42D-00CF4FC964FF"}, {"gender", "F"}});
    return p;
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

// Reply bytes -> parsed reply without nulls (the request layer) -> ads and
// cursor (the ad request) -> encoded click URLs and pooled ads (the loader).
void BM_ReplyToPooledAds(benchmark::State& state) {
    const std::string& text = pageOf50Ads();
    const auto fetchedAt = velotra::platform::Clock::WallTime(std::chrono::seconds(1767225600));
    const auto user = profile();
    for (auto _ : state) {
        Json reply = Json::parse(text);
        velotra::json::removeNulls(reply);
        auto page = velotra::VLTAdRequest::parseReply(reply, "unit-1", fetchedAt);
        velotra::VLTAdLoader::encodeAndPool(page->ads, user);
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReplyToPooledAds);

void BM_EncodeClickUrl(benchmark::State& state) {
    const Json page = Json::parse(pageOf50Ads());
    auto ad = std::make_shared<velotra::VLTAd>(page["result"]["ads"][0], "unit-1",
                                               velotra::platform::Clock::WallTime{});
    const velotra::VLTClickUrlEncoder encoder(ad->creative()->clickUrl(), ad, profile());
    for (auto _ : state) {
        auto url = encoder.encode();
        benchmark::DoNotOptimize(url);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_EncodeClickUrl);

}  // namespace

// The ratio of the loader's work to parse alone, and the encodes per second.
int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        velotra::bench::RatioReporter::printRatio("ratio: ", r.cpu("BM_ReplyToPooledAds"), r.cpu("BM_ParseOnly"),
                                                  " (reply to pooled ads / parse only; goal <= 3)");
        if (double encode = r.cpu("BM_EncodeClickUrl"); encode > 0)
            std::printf("click-URL encodes per second: %.0f\n", 1e9 / encode);
    });
}
