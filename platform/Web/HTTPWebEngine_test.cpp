/*
 * Drives a real WebView with HTTPWebEngine against a LoopbackServer. Recorder turns each delegate
 * call into a string, and each test compares the recorded sequence with the expected one.
 * loadAndWait pumps the loop until Recorder marks the navigation ended, whether by finish, by
 * failure or by a cancelled action policy.
 */
#include <velotra/platform/Web/HTTPWebEngine.h>

#include <velotra/platform/Web/WebView.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace velotra::platform;
using velotra::testing::LogCapture;
using velotra::testing::LoopbackServer;

namespace {

std::string urlText(const std::optional<URL>& url) {
    return url ? url->absoluteString() : std::string("nil");
}

// Records the calls; cancels actions whose URL starts with `cancelPrefix`.
class Recorder : public NavigationDelegate {
public:
    std::vector<std::string> events;
    std::string cancelPrefix = "\x01";
    bool ended = false;
    std::optional<Error> error;

    void decidePolicyForNavigationAction(WebView&, const NavigationAction& action,
                                         std::function<void(NavigationActionPolicy)> handler) override {
        const std::string url = urlText(action.request.url);
        events.push_back("policy " + url);
        // rfind at position 0 is a starts-with test.
        if (url.rfind(cancelPrefix, 0) == 0) {
            // A cancelled action ends the navigation with no further callback, so the end is
            // marked here.
            ended = true;
            return handler(NavigationActionPolicy::Cancel);
        }
        handler(NavigationActionPolicy::Allow);
    }
    void decidePolicyForNavigationResponse(WebView&, const NavigationResponse& r,
                                           std::function<void(NavigationResponsePolicy)> handler) override {
        events.push_back("response " + std::to_string(r.response.statusCode) + " " + r.response.mimeType);
        handler(NavigationResponsePolicy::Allow);
    }
    void didCommitNavigation(WebView&, const Navigation&) override { events.push_back("commit"); }
    void didFinishNavigation(WebView&, const Navigation&) override {
        events.push_back("finish");
        ended = true;
    }
    void didFailNavigation(WebView&, const Navigation&, const Error& e) override {
        events.push_back("fail " + std::to_string(e.code));
        error = e;
        ended = true;
    }
    void didFailProvisionalNavigation(WebView&, const Navigation&, const Error& e) override {
        events.push_back("fail provisional " + std::to_string(e.code));
        error = e;
        ended = true;
    }
};

class HTTPWebEngineTest : public ::testing::Test {
protected:
    void SetUp() override { make(HTTPWebEngine::Options{}); }

    // Each call builds a fresh web view, engine and recorder, so cases share neither events nor
    // the current page.
    void make(HTTPWebEngine::Options options) {
        webView = WebView::create(Rect::make(0, 0, 320, 480));
        webView->setEngine(std::make_shared<HTTPWebEngine>(options));
        recorder = std::make_shared<Recorder>();
        webView->setNavigationDelegate(recorder);
    }

    // Loads `url` and pumps until the navigation ended.
    void loadAndWait(const std::string& url, double timeout = 10) {
        recorder->ended = false;
        // The timeout argument becomes the request's timeoutInterval, which the engine applies to
        // the whole load.
        webView->load(URLRequest(URL::parse(url), URLRequestCachePolicy::UseProtocolCachePolicy, timeout));
        ASSERT_TRUE(velotra::testing::pumpUntil([&] { return recorder->ended; })) << url;
    }

    LoopbackServer server;
    std::shared_ptr<WebView> webView;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(HTTPWebEngineTest, RedirectChainAsksThePolicyAtEveryHop) {
    server.on("GET", "/click").redirect(302, "/hop");
    server.on("GET", "/hop").redirect(301, server.url("/landing"));
    server.on("GET", "/landing").respond(200, "<html><head><title> Landing </title></head>\n<body>\nhi\n</body></html>",
                                         "text/html; charset=utf-8");
    loadAndWait(server.url("/click"));
    // The action policy is asked once per hop, three times here, while the response policy is
    // asked only for the final 200 reply.
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"policy " + server.url("/click"), "policy " + server.url("/hop"),
                                        "policy " + server.url("/landing"), "response 200 text/html", "commit",
                                        "finish"}));
    EXPECT_EQ(urlText(webView->url()), server.url("/landing"));
    EXPECT_EQ(webView->title(), "Landing");
    // The body has three newlines and no trailing one, so lineCount gives 3 + 1 = 4 lines.
    EXPECT_EQ(webView->scrollView()->contentSize().height, 4 * WebView::kLineHeight);
    // One request per hop: /click, /hop and /landing.
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(HTTPWebEngineTest, OutcomesOfOneLoad) {
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> tail;  // events after the first policy
        std::string url;                // the page afterwards ("" = the previous page)
    };
    server.on("GET", "/missing").respond(404, "not here", "text/plain");
    server.on("GET", "/to-app").redirect(302, "myapp://open?id=7");
    server.on("GET", "/to-file").redirect(302, "file:///etc/passwd");
    server.on("GET", "/cancelled").redirect(302, "/blocked/page");
    // An empty url means the page stays nil, since every case starts on a fresh web view.
    const std::vector<Case> cases = {
        {"404 still finishes", "/missing", {"response 404 text/plain", "commit", "finish"}, "/missing"},
        {"app link behind a redirect is caught by the policy",
         "/cancelled",
         {"policy " + server.url("/blocked/page")},
         ""},
        {"non-http redirect target is refused", "/to-app", {"policy myapp://open?id=7", "fail provisional -1002"}, ""},
        {"file redirect target is refused", "/to-file", {"policy file:///etc/passwd", "fail provisional -1002"}, ""},
    };
    // The cancelled case redirects to /blocked/page, which matches cancelPrefix, so the policy
    // cancels the second hop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(HTTPWebEngine::Options{});
        recorder->cancelPrefix = server.url("/blocked");
        loadAndWait(server.url(c.path));
        std::vector<std::string> expected = {"policy " + server.url(c.path)};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(recorder->events, expected);
        EXPECT_EQ(urlText(webView->url()), c.url.empty() ? "nil" : server.url(c.url));
        EXPECT_FALSE(webView->isLoading());
    }
}

TEST_F(HTTPWebEngineTest, ConnectionFailuresAreProvisionalAndKeepThePage) {
    server.on("GET", "/page").respond(200, "page", "text/html");
    loadAndWait(server.url("/page"));
    recorder->events.clear();

    std::string refused;
    {
        LoopbackServer gone;
        // The server is gone once this scope ends, so the load finds nothing answering at its URL.
        refused = gone.url("/x");
    }
    loadAndWait(refused);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"policy " + refused, "fail provisional -1004"}));

    server.on("GET", "/stall").neverAnswer();
    recorder->events.clear();
    // The route never answers, so the 0.3 s budget ends the load as a provisional time-out
    // failure.
    loadAndWait(server.url("/stall"), 0.3);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"policy " + server.url("/stall"), "fail provisional -1001"}));

    recorder->events.clear();
    // The web view still asks the action policy; the engine then refuses the non-http scheme, and
    // the earlier page stays.
    loadAndWait("ftp://127.0.0.1/file");
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"policy ftp://127.0.0.1/file", "fail provisional -1002"}));
    EXPECT_EQ(urlText(webView->url()), server.url("/page"));
}

TEST_F(HTTPWebEngineTest, TimeOutBoundsTheWholeLoadAcrossRedirects) {
    // Each hop costs the server six seconds on the platform clock: the second
    // hop ends a 10 s load, and the third is never asked for.
    auto clock = velotra::testing::installManualClock();
    auto slowRedirect = [clock](std::string location) {
        return [clock, location](const velotra::testing::RecordedRequest&) {
            clock->advance(seconds(6));
            velotra::testing::ScriptedReply reply;
            reply.status = 302;
            reply.headers = {{"Location", location}};
            return reply;
        };
    };
    server.on("GET", "/first").handle(slowRedirect("/second"));
    server.on("GET", "/second").handle(slowRedirect("/third"));
    server.on("GET", "/third").respond(200, "landed", "text/html");
    // The first hop advances the clock 6 s, leaving 4 s; the second hop advances it to 12 s, so
    // fetch for /third finds no time left and fails before sending anything.
    loadAndWait(server.url("/first"), 10);
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"policy " + server.url("/first"), "policy " + server.url("/second"),
                                        "policy " + server.url("/third"), "fail provisional -1001"}));
    EXPECT_EQ(server.requestCount(), 2u);
    ASSERT_TRUE(recorder->error);
    // The failing URL is that of the hop that found the budget spent.
    EXPECT_EQ(recorder->error->info<std::string>(error_key::kFailingURL), server.url("/third"));
}

TEST_F(HTTPWebEngineTest, ATimeOutThatIsNoPositiveNumberTakesTheDefault) {
    server.on("GET", "/page").delay(std::chrono::milliseconds(50)).respond(200, "page", "text/html");
    // Each of these values maps to the default through loadTimeout; without that, 0 or −1 would
    // fail at once on the remaining-time check.
    for (double timeout : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        SCOPED_TRACE(timeout);
        make(HTTPWebEngine::Options{});
        loadAndWait(server.url("/page"), timeout);
        EXPECT_EQ(recorder->events.back(), "finish");
    }
}

TEST_F(HTTPWebEngineTest, HugeBodyIsCutAtTheBoundAndFinishes) {
    make(HTTPWebEngine::Options{1000, 20});
    std::string body;
    // At the 1000-byte bound, 200 whole "line\n" lines are kept, and the last one ends in a
    // newline.
    for (int i = 0; i < 5000; ++i) body += "line\n";  // 25,000 bytes
    server.on("GET", "/huge").respond(200, body, "text/html");
    LogCapture log;
    loadAndWait(server.url("/huge"));
    EXPECT_EQ(recorder->events.back(), "finish");
    EXPECT_EQ(webView->scrollView()->contentSize().height, 200 * WebView::kLineHeight);
    EXPECT_TRUE(log.contains("Web document cut at 1000 bytes"));
}

TEST_F(HTTPWebEngineTest, EvaluateJavaScriptRunsNothing) {
    server.on("GET", "/page").respond(200, "<script>document.title='x'</script>", "text/html");
    loadAndWait(server.url("/page"));
    LogCapture log;
    std::optional<Error> error;
    bool done = false;
    // Nothing is run, so the page URL, the page title and the server's request count stay as they
    // were.
    webView->evaluateJavaScript("location.href='https://evil.example/'", [&](const auto& result, const auto& e) {
        EXPECT_FALSE(result);
        error = e;
        done = true;
    });
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return done; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, web_error::kJavaScriptNotRun);
    EXPECT_EQ(webView->evaluatedScripts().size(), 1u);
    EXPECT_TRUE(log.contains("runs no page scripts"));
    // The body has no <title> element and the script never ran, so there is no title.
    EXPECT_FALSE(webView->title());
    EXPECT_EQ(urlText(webView->url()), server.url("/page"));
    EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace

namespace {

// A page decides how often the kit answers it; the answers' line is written
// once a second, whatever the page sends.
TEST_F(HTTPWebEngineTest, ScriptsNotRunAreLoggedOnceASecond) {
    server.on("GET", "/page").respond(200, "<p>x</p>", "text/html");
    loadAndWait(server.url("/page"));
    auto clock = velotra::testing::installManualClock();
    LogCapture log;
    int answered = 0;
    // Of these 5000 calls, only the first writes a line; the other 4999 fall inside the same
    // second.
    for (int i = 0; i < 5000; ++i)
        webView->evaluateJavaScript("f()", [&](const auto&, const auto&) { ++answered; });
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return answered == 5000; }));
    EXPECT_EQ(log.count("runs no page scripts"), 1u);
    clock->advance(seconds(1));
    webView->evaluateJavaScript("g()", [&](const auto&, const auto&) { ++answered; });
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return answered == 5001; }));
    ASSERT_EQ(log.count("runs no page scripts"), 2u);
    // After the clock moves on by one second, the next line reports the 4999 suppressed ones.
    EXPECT_TRUE(log.lines().back().ends_with("(4999 more like it not logged)"));
}

}  // namespace
