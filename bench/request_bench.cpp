// Sequential GETs with JSON replies to a loopback server: through VLTRequest
// (default parameters and headers, the transfer on the main run loop, JSON
// parsed and nulls removed, the reply posted to the main queue) against raw
// libcurl reusing one easy handle for the same requests and parsing the same
// replies; the two are registered side by side, so their passes alternate.
// BM_HttpClientGet is the kit's HTTP client alone on the same prepared
// request. The last lines give the median ratio (goal: within 1.2x) and the
// cost of building the default parameters as an object, with the headers, as
// a call with a JSON body does (a GET merges the caller's parameters into
// defaults encoded beforehand). The loopback server's threads make the
// figures sensitive to machine load: run on an otherwise idle machine.
#include <velotra/core/Network/VLTParamsBuilder.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/core/Network/VLTRequestHeaders.h>
#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/testing/Fixtures.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <benchmark/benchmark.h>

#include <velotra/bench/RatioReporter.h>
#include <curl/curl.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>

using velotra::Json;

namespace {

velotra::testing::LoopbackServer& server() {
    static auto* s = [] {
        auto* created = new velotra::testing::LoopbackServer();
        created->on("GET", "/api/v3/ads").respond(200, velotra::testing::loadFixtureText("ads_image"));
        return created;
    }();
    return *s;
}

void configure() {
    static const bool done = [] {
        // The reachability status line is logged on every read of the network type.
        velotra::platform::log::setSink([](const std::string&) {});
        velotra::Velotra::initializeWithConfig(std::make_shared<velotra::VLTConfig>("bench-app"));
        return true;
    }();
    (void)done;
}

const Json kParams{{"unit_id", "unit-1"}, {"page_size", 20}};

void BM_VLTRequestGet(benchmark::State& state) {
    configure();
    auto request = velotra::VLTRequest::requestWithBaseUrl(server().url("/api/v3"));
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        request->get(
            "ads", kParams,
            [&](const Json& reply) {
                ok = reply.is_object();
                done = true;
            },
            [&](const velotra::VLTError&) { done = true; });
        velotra::testing::pumpUntil([&] { return done; });
        if (!ok) {
            state.SkipWithError("request failed");
            break;
        }
    }
}
BENCHMARK(BM_VLTRequestGet)->UseRealTime();

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_RawCurlGet(benchmark::State& state) {
    configure();
    // The same URL and headers as one VLTRequest call sends.
    auto params = velotra::VLTParamsBuilder::defaultParams();
    params->merge(kParams);
    const std::string url = server().url("/api/v3/ads") + "?" + velotra::VLTRequest::formEncode(params->build());
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    for (const auto& [name, value] : velotra::VLTRequestHeaders::defaultHeaders(url)) {
        std::string line = name;
        line.append(": ").append(value);
        headers = curl_slist_append(headers, line.c_str());
    }
    std::string body;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    for (auto _ : state) {
        body.clear();
        if (curl_easy_perform(easy) != CURLE_OK) {
            state.SkipWithError("transfer failed");
            break;
        }
        Json reply = Json::parse(body, nullptr, false);
        benchmark::DoNotOptimize(reply);
    }
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
}
BENCHMARK(BM_RawCurlGet)->UseRealTime();

void BM_HttpClientGet(benchmark::State& state) {
    configure();
    auto params = velotra::VLTParamsBuilder::defaultParams();
    params->merge(kParams);
    velotra::VLTHttpRequest request;
    request.url = server().url("/api/v3/ads") + "?" + velotra::VLTRequest::formEncode(params->build());
    request.headers = velotra::VLTRequestHeaders::defaultHeaders(*request.url);
    for (auto _ : state) {
        bool done = false;
        velotra::VLTHttpClient::shared().send(request, [&](velotra::VLTHttpResponse r) {
            Json reply = Json::parse(r.body, nullptr, false);
            benchmark::DoNotOptimize(reply);
            done = true;
        });
        velotra::testing::pumpUntil([&] { return done; });
    }
}
BENCHMARK(BM_HttpClientGet)->UseRealTime();

void BM_DefaultParamsAndHeaders(benchmark::State& state) {
    configure();
    const std::string url = server().url("/api/v3/ads");
    for (auto _ : state) {
        auto params = velotra::VLTParamsBuilder::defaultParams();
        params->merge(kParams);
        Json built = params->build();
        auto headers = velotra::VLTRequestHeaders::defaultHeaders(url);
        benchmark::DoNotOptimize(built);
        benchmark::DoNotOptimize(headers);
    }
}
BENCHMARK(BM_DefaultParamsAndHeaders);

}  // namespace

// The ratio of VLTRequest to raw libcurl, and the cost of the defaults per call.
int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        double kit = r.real("BM_VLTRequestGet");
        r.printMedianRatio("ratio: ", "BM_VLTRequestGet", "BM_RawCurlGet", true,
                           " (VLTRequest / raw libcurl, sequential GETs; goal <= 1.2)");
        double build = r.real("BM_DefaultParamsAndHeaders");
        if (build > 0 && kit > 0)
            std::printf("default parameters as an object, and headers: %.1f us (%.0f%% of a call)\n", build / 1000.0,
                        100.0 * build / kit);
    });
}
