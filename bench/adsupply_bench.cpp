// A page of 50 ads from reply bytes to pooled models with encoded click URLs
// (what the ad loader does with a reply, through the request layer's reply
// reader: depth check, parse, null removal), against parsing the same bytes
// alone; the same with every page kept alive (the pool grows as a feed's
// does); pages of 1,000 and 100,000 small ads (the cost per ad should not
// grow with the page); and registering a page of 50 in a pool that holds 100
// or 100,000 live ads (the cost should not grow with the pool); the longest
// the main thread is blocked while a loader takes a page of 120,000 ads, and
// one of 120,000 articles;
// registering ids made to collide in the standard string hash. The
// last lines give the median ratios, that stall and the click-URL encodes per
// second.
#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/Ad/VLTAdRequest.h>
#include <velotra/core/Ad/VLTClickUrlEncoder.h>
#include <velotra/core/Article/VLTArticleLoader.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Network/VLTHttpClient.h>
#include <velotra/core/Velotra.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/feed/VLTFeedHandler.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/HashCollisions.h>
#include <velotra/testing/Fixtures.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestEnvironment.h>

#include <benchmark/benchmark.h>

#include <velotra/bench/MainThreadStall.h>
#include <velotra/bench/RatioReporter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using velotra::Json;
using velotra::bench::longestMainThreadStall;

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

// `count` full ads cycled from the recorded replies, each with its own id
// and a click URL with macros, in one "ads" reply.
const std::string& pageOfFullAds(std::int64_t count) {
    static std::map<std::int64_t, std::string> pages;
    auto& text = pages[count];
    if (text.empty()) {
        std::vector<Json> samples;
        for (const char* name : {"ads_image", "ads_video", "ads_vast", "ads_shopping", "ads_landed_event"}) {
            const Json page = velotra::testing::loadFixture(name);
            for (const Json& ad : page["result"]["ads"]) samples.push_back(ad);
        }
        Json ads = Json::array();
        for (std::int64_t i = 0; i < count; ++i) {
            Json ad = samples[static_cast<std::size_t>(i) % samples.size()];
            ad["id"] = 7000000 + i;
            ad["creative"]["click_url"] = clickUrlTemplate(static_cast<int>(7000000 + i));
            ads.push_back(std::move(ad));
        }
        text = Json{{"result", {{"ads", ads}, {"cursor", "eyJwYWdlIjoyfQ"}}}}.dump();
    }
    return text;
}

const std::string& pageOf50Ads() {
    return pageOfFullAds(50);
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

velotra::VLTHttpResponse replyOf(const std::string& text) {
    velotra::VLTHttpResponse response;
    response.statusCode = 200;
    response.body = text;
    return response;
}

auto pooledPage(const velotra::VLTHttpResponse& response, velotra::platform::Clock::WallTime fetchedAt,
                const std::shared_ptr<velotra::VLTUserProfile>& user) {
    Json reply = velotra::http::parseJsonReply(response, false).first;
    auto page = velotra::VLTAdRequest::parseReply(reply, "unit-1", fetchedAt);
    velotra::VLTAdLoader::encodeAndPool(page->ads, user);
    return page;
}

// Reply bytes -> parsed reply without nulls (the request layer's reader) ->
// ads and cursor (the ad request) -> encoded click URLs and pooled ads (the
// loader). Each page dies before the next, as with a screen that shows one.
void BM_ReplyToPooledAds(benchmark::State& state) {
    const auto response = replyOf(pageOf50Ads());
    const auto fetchedAt = velotra::platform::Clock::WallTime(std::chrono::seconds(1767225600));
    const auto user = profile();
    for (auto _ : state) {
        auto page = pooledPage(response, fetchedAt, user);
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * response.body.size()));
}
BENCHMARK(BM_ReplyToPooledAds);

// The same with every page kept alive (up to 400 pages, 20,000 ads): the pool
// grows with the pages, as in a feed that keeps its pages.
void BM_ReplyToPooledAdsKeptAlive(benchmark::State& state) {
    const auto response = replyOf(pageOf50Ads());
    const auto fetchedAt = velotra::platform::Clock::WallTime(std::chrono::seconds(1767225600));
    const auto user = profile();
    std::vector<velotra::VLTAdLoader::AdList> kept;
    for (auto _ : state) {
        auto page = pooledPage(response, fetchedAt, user);
        if (kept.size() == 400) {
            state.PauseTiming();
            kept.clear();
            state.ResumeTiming();
        }
        kept.push_back(std::move(page->ads));
    }
    kept.clear();  // after the timed loop: Pause/ResumeTiming are not allowed there
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * response.body.size()));
}
BENCHMARK(BM_ReplyToPooledAdsKeptAlive);

// A page of `count` small ads (an id and a click URL with one macro).
const std::string& pageOfSmallAds(std::int64_t count) {
    static std::map<std::int64_t, std::string> pages;
    auto& text = pages[count];
    if (text.empty()) {
        Json ads = Json::array();
        for (std::int64_t i = 0; i < count; ++i)
            ads.push_back({{"id", 9000000 + i}, {"creative", {{"click_url", "https://c.example/?u=__unit_device_token__"}}}});
        text = Json{{"result", {{"ads", ads}}}}.dump();
    }
    return text;
}

// A reply of `count` small articles, as the campaign API's "content/articles" sends them.
const std::string& pageOfSmallArticles(std::int64_t count) {
    static std::map<std::int64_t, std::string> pages;
    auto& text = pages[count];
    if (text.empty()) {
        Json articles = Json::array();
        for (std::int64_t i = 0; i < count; ++i)
            articles.push_back({{"id", 9000000 + i},
                                {"payload", "pl-" + std::to_string(i)},
                                {"creative", {{"click_url", "https://c.example/content?u=__unit_device_token__"}}}});
        text = Json{{"result", {{"articles", articles}}}}.dump();
    }
    return text;
}

// Reply to pooled ads for one large page; items are ads, so the time per
// item is the cost of one ad.
void BM_LargePage(benchmark::State& state) {
    const auto response = replyOf(pageOfSmallAds(state.range(0)));
    const auto fetchedAt = velotra::platform::Clock::WallTime(std::chrono::seconds(1767225600));
    const auto user = profile();
    for (auto _ : state) {
        auto page = pooledPage(response, fetchedAt, user);
        state.PauseTiming();
        page.reset();  // releasing the ads is not the page's cost
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LargePage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Registering a page of 50 ads in a pool that already holds `range(0)` live ads.
void BM_RegisterPageInPool(benchmark::State& state) {
    const Json page = Json::parse(pageOfSmallAds(50));
    const auto fetchedAt = velotra::platform::Clock::WallTime{};
    std::vector<std::shared_ptr<velotra::VLTAd>> live;
    velotra::VLTAdPool::sharedInstance()->setPool({});
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        live.push_back(std::make_shared<velotra::VLTAd>(Json{{"id", i}}, "unit-1", fetchedAt));
        velotra::VLTAdPool::registerAd(live.back());
    }
    std::vector<std::shared_ptr<velotra::VLTAd>> ads;
    for (auto _ : state) {
        state.PauseTiming();
        ads.clear();  // the page before dies, as a screen's page does
        for (const Json& entry : page["result"]["ads"])
            ads.push_back(std::make_shared<velotra::VLTAd>(entry, "unit-1", fetchedAt));
        state.ResumeTiming();
        for (const auto& ad : ads) velotra::VLTAdPool::registerAd(ad);
    }
    ads.clear();
    velotra::VLTAdPool::sharedInstance()->setPool({});
}
BENCHMARK(BM_RegisterPageInPool)->Arg(100)->Arg(100000);

// The most the main thread spent on a host's drop of a delivered page, per
// benchmark (the summary prints them).
std::map<std::string, double> droppedPageMs;

// The kit from a fresh process state on a fake device, configured for
// "app-1" with a registered user (the caller's service environment points
// it at its server).
void startRegisteredKit() {
    velotra::testing::resetProcess();
    velotra::testing::installFakeDevice();
    velotra::Velotra::initializeWithConfig(std::make_shared<velotra::VLTConfig>("app-1"));
    velotra::VelotraInternal::sharedInstance()->authManager()->setUserProfile(profile());
}

// What the host's `drop` of what it holds costs the main thread, in
// milliseconds: the call and the main-queue work it leaves behind.
template <typename Drop>
double mainThreadMsOfDrop(velotra::platform::RunLoop& loop, Drop&& drop) {
    using Clock = std::chrono::steady_clock;
    const auto dropStart = Clock::now();
    drop();
    loop.runUntilIdle();
    return std::chrono::duration<double, std::milli>(Clock::now() - dropStart).count();
}

// The longest the main thread is blocked while a loader takes a page of
// `range(0)` items from a loopback server (`body` at `path`), up to its
// onSuccess (manual time, longestMainThreadStall); then the longest block
// while the host drops the page, kept under `dropKey`. `load(size, ok, fail)`
// starts the loader's load.
template <class List, class Load>
void measureLargePage(benchmark::State& state, const char* path, const std::string& body, const char* dropKey,
                      Load load) {
    const auto count = state.range(0);
    velotra::testing::LoopbackServer server;
    velotra::testing::ServiceEnvironment environment(server.baseUrl());
    startRegisteredKit();
    server.on("GET", path).respond(200, body);
    auto& loop = velotra::platform::RunLoop::main();
    double dropMs = 0;
    for (auto _ : state) {
        List kept;
        bool done = false;
        const double stall = longestMainThreadStall(loop, [&] { return done; }, [&] {
            load(
                static_cast<std::uint64_t>(count),
                [&](List list) {
                    kept = std::move(list);
                    done = true;
                },
                [&](const velotra::VLTError&) { done = true; });
        });
        if (kept.size() != static_cast<std::size_t>(count)) state.SkipWithError("the page did not arrive whole");
        state.SetIterationTime(stall);
        dropMs = std::max(dropMs, mainThreadMsOfDrop(loop, [&] { kept.clear(); }));
        velotra::platform::BackgroundQueue::shared().drain();
    }
    state.counters["drop_ms"] = dropMs;
    droppedPageMs[dropKey] = std::max(droppedPageMs[dropKey], dropMs);
    velotra::testing::resetProcess();
}

// A page of `range(0)` small ads through the ad loader.
void BM_LargePageMainThreadStall(benchmark::State& state) {
    std::shared_ptr<velotra::VLTAdLoader> loader;
    measureLargePage<velotra::VLTAdLoader::AdList>(
        state, "/api/v3/ads", pageOfSmallAds(state.range(0)), "large page", [&](std::uint64_t size, auto ok, auto fail) {
            if (!loader) loader = velotra::VLTAdLoader::create("unit-1");
            loader->loadAds(size, ok, fail);
        });
}
BENCHMARK(BM_LargePageMainThreadStall)->Arg(120000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A page of `range(0)` small articles through the article loader.
void BM_LargeArticlePageMainThreadStall(benchmark::State& state) {
    std::shared_ptr<velotra::VLTArticleLoader> loader;
    measureLargePage<velotra::VLTArticleLoader::ArticleList>(
        state, "/api/v3/content/articles", pageOfSmallArticles(state.range(0)), "article page",
        [&](std::uint64_t size, auto ok, auto fail) {
            if (!loader) loader = velotra::VLTArticleLoader::create("unit-1");
            loader->loadArticles(size, ok, fail);
        });
}
BENCHMARK(BM_LargeArticlePageMainThreadStall)
    ->Arg(120000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The longest the main thread is blocked while a feed handler preloads a page
// of `range(0)` full ads from a loopback server, up to its onSuccess, as
// above; then the longest block while the host drops the handler and its page.
void BM_FeedPreloadMainThreadStall(benchmark::State& state) {
    const auto count = state.range(0);
    velotra::testing::LoopbackServer server;
    velotra::testing::ServiceEnvironment environment(server.baseUrl());
    startRegisteredKit();
    server.on("GET", "/api/v3/ads").respond(200, pageOfFullAds(count));
    auto& loop = velotra::platform::RunLoop::main();
    double dropMs = 0;
    for (auto _ : state) {
        bool done = false;
        bool stored = false;
        std::unique_ptr<velotra::VLTFeedHandler> handler;
        const double stall = longestMainThreadStall(loop, [&] { return done; }, [&] {
            handler = std::make_unique<velotra::VLTFeedHandler>(std::make_shared<velotra::VLTFeedConfig>("unit-1"));
            handler->preload(
                [&](int) {
                    stored = true;
                    done = true;
                },
                [&](const velotra::VLTError&) { done = true; });
        });
        if (!stored || handler->adsCount() != static_cast<std::uint64_t>(count))
            state.SkipWithError("the page did not arrive whole");
        state.SetIterationTime(stall);
        dropMs = std::max(dropMs, mainThreadMsOfDrop(loop, [&] { handler.reset(); }));
        velotra::platform::BackgroundQueue::shared().drain();
        loop.runUntilIdle();
    }
    state.counters["drop_ms"] = dropMs;
    droppedPageMs["feed"] = std::max(droppedPageMs["feed"], dropMs);
    velotra::testing::resetProcess();
}
BENCHMARK(BM_FeedPreloadMainThreadStall)->Arg(8000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Registering 20,000 ads and a reward on one of them: ids that all share one
// value of the standard string hash (range(0) = 1), as a hostile server could
// send them, against ordinary ids (0). The cost should be the same.
void BM_RegisterIds(benchmark::State& state) {
    const std::vector<std::string> ids = [&] {
        if (state.range(0)) return velotra::testing::keysWithOneStandardHash(20000);
        std::vector<std::string> ordinary;
        for (int i = 0; i < 20000; ++i) ordinary.push_back("campaign-" + std::to_string(1000000 + i));
        return ordinary;
    }();
    const auto fetchedAt = velotra::platform::Clock::WallTime{};
    std::vector<std::shared_ptr<velotra::VLTAd>> ads;
    for (auto _ : state) {
        state.PauseTiming();
        ads.clear();
        velotra::VLTAdPool::sharedInstance()->setPool({});
        for (const auto& id : ids) ads.push_back(std::make_shared<velotra::VLTAd>(Json{{"id", id}}, "unit-1", fetchedAt));
        state.ResumeTiming();
        for (const auto& ad : ads) velotra::VLTAdPool::registerAd(ad);
        velotra::VLTAdPool::setParticipated(ads[ads.size() / 2]);
    }
    ads.clear();
    velotra::VLTAdPool::sharedInstance()->setPool({});
}
BENCHMARK(BM_RegisterIds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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

// The median ratios, and the encodes per second.
int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        r.printMedianRatio("ratio: ", "BM_ReplyToPooledAds", "BM_ParseOnly", false,
                           " (reply to pooled ads / parse only, CPU time; goal <= 3)");
        r.printMedianRatio("ratio: ", "BM_ReplyToPooledAdsKeptAlive", "BM_ParseOnly", false,
                           " (the same with every page kept alive; goal <= 3)");
        // Per ad: a page of 100,000 costs 100 times a page of 1,000 at most 1.5x over.
        const double perAdRatio = r.medianRatio("BM_LargePage/100000", "BM_LargePage/1000", false) / 100.0;
        if (perAdRatio > 0)
            std::printf("ratio: %.2f (cost per ad, pages of 100,000 / 1,000 small ads; goal <= 1.5)\n", perAdRatio);
        r.printMedianRatio("ratio: ", "BM_RegisterPageInPool/100000", "BM_RegisterPageInPool/100", false,
                           " (registering a page of 50, pool of 100,000 / 100 live ads; goal <= 1.5)");
        r.printMedianRatio("ratio: ", "BM_RegisterIds/1", "BM_RegisterIds/0", false,
                           " (registering 20,000 ads, ids made to collide / ordinary ids; goal <= 1.5)");
        if (double stall = r.real("BM_LargePageMainThreadStall/120000"); stall > 0)
            std::printf("main thread blocked at most %.0f ms by a page of 120,000 ads (goal < 500); the host's drop "
                        "of the page: %.0f ms\n",
                        stall, droppedPageMs["large page"]);
        if (double stall = r.real("BM_LargeArticlePageMainThreadStall/120000"); stall > 0)
            std::printf("main thread blocked at most %.0f ms by a page of 120,000 articles (goal < 50); the host's "
                        "drop of the page: %.0f ms\n",
                        stall, droppedPageMs["article page"]);
        if (double stall = r.real("BM_FeedPreloadMainThreadStall/8000"); stall > 0)
            std::printf("main thread blocked at most %.0f ms by a feed preload of 8,000 full ads (goal < 500); the "
                        "host's drop of the handler and its list: %.0f ms\n",
                        stall, droppedPageMs["feed"]);
        if (double encode = r.cpu("BM_EncodeClickUrl"); encode > 0)
            std::printf("click-URL encodes per second: %.0f\n", 1e9 / encode);
    });
}
