// A web view (the HTTP engine, no delegate) loading a 1 MB page from a
// loopback server until it finished, against raw libcurl fetching the same
// page on one reused easy handle into a buffer kept between transfers. The
// last line gives the median ratio (goal: within 2x).
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/Web/HTTPWebEngine.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <benchmark/benchmark.h>

#include <velotra/bench/RatioReporter.h>
#include <curl/curl.h>

#include <string>

namespace {

using namespace velotra::platform;

// About 1 MB of text lines with a title in the head.
std::string page() {
    std::string html = "<html><head><title>A page</title></head><body>\n";
    while (html.size() < (1u << 20)) html += "<p>Some text of a line of the page, and some more of it.</p>\n";
    return html + "</body></html>\n";
}

velotra::testing::LoopbackServer& server() {
    static auto* s = [] {
        auto* created = new velotra::testing::LoopbackServer();
        created->on("GET", "/page").respond(200, page(), "text/html");
        log::setSink([](const std::string&) {});
        return created;
    }();
    return *s;
}

void BM_WebViewLoad(benchmark::State& state) {
    const std::string url = server().url("/page");
    auto webView = WebView::create(Rect::make(0, 0, 320, 480));
    webView->setEngine(std::make_shared<HTTPWebEngine>());
    for (auto _ : state) {
        webView->load(URLRequest(URL::parse(url)));
        if (!velotra::testing::pumpUntil([&] { return !webView->isLoading(); }) || !webView->title()) {
            state.SkipWithError("load failed");
            break;
        }
    }
}
BENCHMARK(BM_WebViewLoad)->UseRealTime();

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_RawCurlFetch(benchmark::State& state) {
    const std::string url = server().url("/page");
    std::string body;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    for (auto _ : state) {
        body.clear();
        if (curl_easy_perform(easy) != CURLE_OK) {
            state.SkipWithError("transfer failed");
            break;
        }
        benchmark::DoNotOptimize(body.data());
    }
    curl_easy_cleanup(easy);
}
BENCHMARK(BM_RawCurlFetch)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        r.printMedianRatio("ratio: ", "BM_WebViewLoad", "BM_RawCurlFetch", true,
                           " (web view loading a 1 MB page / raw libcurl on a reused handle; goal <= 2)");
    });
}
