#include <velotra/platform/Net/HttpTransport.h>
#include <velotra/platform/Net/HttpText.h>

#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/ImageLoader.h>
#include <velotra/platform/Web/HTTPWebEngine.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/RawLoopbackServer.h>
#include <velotra/testing/SilentResolver.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

using namespace velotra::platform;
using velotra::testing::LoopbackServer;

namespace {

HttpTransport::Request get(const std::string& url) {
    HttpTransport::Request request;
    request.url = url;
    request.timeoutSeconds = 10;
    return request;
}

}  // namespace

TEST(HttpTransportTest, APlainUrlHasNoBlankOrControlCharacterAnywhere) {
    // Long URLs, so that a character is met past any block the check reads at once.
    const std::string query = "?" + std::string(70, 'a');
    const struct {
        std::string url;
        bool plain;
    } cases[] = {
        {"http://example.com/p" + query, true},
        {"HTTPS://example.com:8443/p" + query + "%20\x80\xff", true},
        {"http://example.com/p" + query + " ", false},
        {"http://example.com/p" + query + "\x7f", false},
        {"http://example.com/p" + query + "b\tc", false},
        {"http://example.com/p" + query + std::string(1, '\0') + "x", false},
        {"http://exa\x01mple.com/p" + query, false},
        {"http://example.com/p" + query + "\r\n" + query, false},
        {"ftp://example.com/p" + query, false},
        {"http:///p" + query, false},
    };
    for (const auto& c : cases) EXPECT_EQ(http::isPlainHttpUrl(c.url), c.plain) << c.url;
}

TEST(HttpTransportTest, SlowPagesAndImagesLeaveTheBackgroundQueueFree) {
    // Pages and images that never answer used to hold a background-queue
    // thread each for their whole time-out.
    LoopbackServer server(24);
    server.on("GET", "/stall").neverAnswer();
    std::vector<std::shared_ptr<WebView>> views;
    for (int i = 0; i < 8; ++i) {
        auto view = WebView::create(Rect::make(0, 0, 320, 480));
        view->setEngine(std::make_shared<HTTPWebEngine>());
        view->load(URLRequest(URL::parse(server.url("/stall")), URLRequestCachePolicy::UseProtocolCachePolicy, 30));
        views.push_back(view);
    }
    auto images = std::make_shared<CurlImageLoader>();
    for (int i = 0; i < 8; ++i) images->load(*URL::parse(server.url("/stall?i=" + std::to_string(i))), nullptr);
    // Images to one host hold at most kPerOrigin places; the others wait.
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return server.requestCount() >= 8 + HttpTransport::kPerOrigin; }));

    std::atomic<bool> ran{false};
    BackgroundQueue::shared().post([&] { ran = true; });
    EXPECT_TRUE(velotra::testing::pumpUntil([&] { return ran.load(); }, std::chrono::seconds(2)));
}

TEST(HttpTransportTest, ACancelledTransferNeverCompletes) {
    LoopbackServer server;
    server.on("GET", "/soon").respond(200, "a", "text/plain").delay(std::chrono::milliseconds(50));
    server.on("GET", "/later").respond(200, "b", "text/plain").delay(std::chrono::milliseconds(300));
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto request = get(server.url("/soon"));
    request.cancelled = cancelled;
    bool completed = false;
    HttpTransport::shared().send(std::move(request), [&](HttpTransport::Response) { completed = true; });
    cancelled->store(true);
    // A transfer that answers later still completes; the cancelled one, due first, never does.
    bool later = false;
    HttpTransport::shared().send(get(server.url("/later")), [&](HttpTransport::Response r) {
        EXPECT_FALSE(r.error);
        EXPECT_EQ(r.body, "b");
        later = true;
    });
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return later; }));
    EXPECT_FALSE(completed);
}

TEST(HttpTransportTest, PagesImagesAndRequestsShareTheConnections) {
    LoopbackServer server;
    server.on("GET", "/page").respond(200, "<title>t</title>", "text/html");
    server.on("GET", "/a.png").respond(200, std::string("GIF89a\x01\x00\x01\x00", 10), "image/gif");
    auto view = WebView::create(Rect::make(0, 0, 320, 480));
    view->setEngine(std::make_shared<HTTPWebEngine>());
    view->load(URLRequest(URL::parse(server.url("/page"))));
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return !view->isLoading(); }));
    bool loaded = false;
    auto images = std::make_shared<CurlImageLoader>();
    images->load(*URL::parse(server.url("/a.png")), nullptr,
                 [&](const auto& image, const auto&) { loaded = image != nullptr; });
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return loaded; }));
    bool done = false;
    HttpTransport::shared().send(get(server.url("/page")), [&](HttpTransport::Response r) {
        EXPECT_EQ(r.statusCode, 200);
        done = true;
    });
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return done; }));
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(HttpTransportTest, RepliesCompleteThroughTheMainLoopAndOnlyLargeOnesArePreparedOffIt) {
    LoopbackServer server;
    server.on("GET", "/small").respond(200, std::string(1000, 'a'), "text/plain");
    server.on("GET", "/large").respond(200, std::string(200 * 1024, 'b'), "text/plain");
    struct Case {
        const char* path;
        bool sentFromAnotherThread;
        bool preparedOnTheMainThread;
        const char* preparedBody;
    };
    const Case cases[] = {
        {"/small", false, true, "1000"},
        {"/small", true, true, "1000"},
        {"/large", false, false, "204800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.sentFromAnotherThread ? " from another thread" : ""));
        auto request = get(server.url(c.path));
        std::atomic<bool> preparedOnMain{false};
        request.prepare = [&](HttpTransport::Response& r) {
            preparedOnMain = RunLoop::isMainThread();
            r.body = std::to_string(r.body.size());
        };
        bool sent = false;
        std::optional<HttpTransport::Response> outcome;
        auto completion = [&](HttpTransport::Response r) {
            EXPECT_TRUE(sent);  // never inside send()
            EXPECT_TRUE(RunLoop::isMainThread());
            outcome = std::move(r);
        };
        if (c.sentFromAnotherThread)
            std::thread([&] { HttpTransport::shared().send(std::move(request), completion); }).join();
        else
            HttpTransport::shared().send(std::move(request), completion);
        sent = true;
        ASSERT_TRUE(velotra::testing::pumpUntil([&] { return outcome.has_value(); }));
        EXPECT_FALSE(outcome->error);
        EXPECT_EQ(outcome->body, c.preparedBody);
        EXPECT_EQ(preparedOnMain.load(), c.preparedOnTheMainThread);
    }
}

TEST(HttpTransportTest, BulkTransfersKeepToTheirPlacesWaitInOrderAndACancelledWaitingOneIsNeverSent) {
    LoopbackServer server(16);
    server.on("GET", "/bulk").respond(200, "b", "text/plain").delay(std::chrono::milliseconds(100));
    std::vector<std::string> order;
    auto bulk = [&](const std::string& name, std::shared_ptr<std::atomic<bool>> cancelled = nullptr) {
        auto request = get(server.url("/bulk?n=" + name));
        request.limitConnections = true;
        request.cancelled = std::move(cancelled);
        HttpTransport::shared().send(std::move(request), [&order, name](HttpTransport::Response r) {
            EXPECT_FALSE(r.error) << name;
            order.push_back(name);
        });
    };
    const std::size_t burst = HttpTransport::kPerOrigin * 3;
    for (std::size_t i = 0; i < burst; ++i) bulk(std::to_string(i));
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    bulk("cancelled", cancelled);
    bulk("last");
    cancelled->store(true);
    RunLoop::main().runUntilIdle();  // a burst's later transfers start at the loop's next run
    EXPECT_EQ(velotra::testing::HttpTransportTestAccess::inFlightAndWaiting(),
              std::make_pair(HttpTransport::kPerOrigin, burst + 2 - HttpTransport::kPerOrigin));

    // A request of another kind does not wait behind them.
    LoopbackServer other;
    other.on("GET", "/api").respond(200, "a", "text/plain");
    bool api = false;
    HttpTransport::shared().send(get(other.url("/api")), [&](HttpTransport::Response) { api = true; });
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return api; }));
    EXPECT_LT(order.size(), burst);

    // The waiting ones proceed as places free; the cancelled one is skipped.
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return order.size() == burst + 1; }));
    EXPECT_NE(std::find(order.begin(), order.end(), "last"), order.end());
    EXPECT_EQ(std::find(order.begin(), order.end(), "cancelled"), order.end());
    std::set<int> connections;
    for (const auto& request : server.requests()) {
        if (request.path != "/bulk") continue;
        connections.insert(request.remotePort);
        EXPECT_NE(request.param("n"), "cancelled");
    }
    EXPECT_LE(connections.size(), HttpTransport::kPerOrigin);
}

TEST(HttpTransportTest, ATransferWaitingForALoopThatDoesNotRunIsReportedInOneLine) {
    struct Lines {
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<std::string> lines;
    };
    auto lines = std::make_shared<Lines>();
    auto previous = log::setSink([lines](const std::string& line) {
        std::lock_guard lock(lines->mutex);
        lines->lines.push_back(line);
        lines->cv.notify_all();
    });
    auto warned = [&] {
        std::lock_guard lock(lines->mutex);
        return std::count_if(lines->lines.begin(), lines->lines.end(),
                             [](const std::string& l) { return l.find("for the main run loop") != std::string::npos; });
    };
    velotra::testing::HttpTransportTestAccess::setLoopWaitWarning(std::chrono::milliseconds(30));
    LoopbackServer server;
    server.on("GET", "/slow").respond(200, "s", "text/plain").delay(std::chrono::milliseconds(150));

    // A loop that runs while the transfer takes its time: nothing to say.
    bool done = false;
    HttpTransport::shared().send(get(server.url("/slow")), [&](HttpTransport::Response) { done = true; });
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return done; }));
    EXPECT_EQ(warned(), 0);

    // A loop that does not run: one line.
    done = false;
    HttpTransport::shared().send(get(server.url("/slow")), [&](HttpTransport::Response) { done = true; });
    {
        std::unique_lock lock(lines->mutex);
        lines->cv.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::any_of(lines->lines.begin(), lines->lines.end(),
                               [](const std::string& l) { return l.find("for the main run loop") != std::string::npos; });
        });
    }
    EXPECT_EQ(warned(), 1);
    EXPECT_TRUE(velotra::testing::pumpUntil([&] { return done; }));
    velotra::testing::HttpTransportTestAccess::setLoopWaitWarning(HttpTransport::kLoopWaitWarning);
    log::setSink(previous);
}

TEST(HttpTransportTest, ConnectionsKeptClosedAndDroppedByThePeerLeaveTheHostsLoopServedAndQuiet) {
    // A kept connection's socket stays in the loop's set between transfers;
    // sockets that close, and numbers that come back for new ones, must not
    // leave a transfer unwatched, nor a closed kept connection waking a
    // host's loop for ever.
    auto& loop = RunLoop::main();
    const int host = loop.wakeUpFileDescriptor();
    ASSERT_GE(host, 0);
    LoopbackServer closing;
    closing.on("GET", "/once").respond(200, "c", "text/plain").header("Connection", "close");
    auto kept = std::make_unique<LoopbackServer>();
    kept->on("GET", "/again").respond(200, "k", "text/plain");
    for (int i = 0; i < 6; ++i) {
        for (const std::string& url : {closing.url("/once"), kept->url("/again")}) {
            bool done = false;
            HttpTransport::shared().send(get(url), [&](HttpTransport::Response r) {
                EXPECT_FALSE(r.error) << url;
                EXPECT_EQ(r.statusCode, 200) << url;
                done = true;
            });
            ASSERT_TRUE(velotra::testing::pumpUntil([&] { return done; })) << url << " pass " << i;
        }
    }
    EXPECT_EQ(closing.connectionCount(), 6u);
    EXPECT_EQ(kept->connectionCount(), 1u);

    // The peer closes the kept connection: the host is woken once, at most.
    kept.reset();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int wakes = 0;
    for (pollfd p{host, POLLIN, 0}; std::chrono::steady_clock::now() < until; p.revents = 0) {
        if (::poll(&p, 1, wakes == 0 ? 1000 : 50) != 1) break;
        ++wakes;
        loop.runUntilIdle();
    }
    EXPECT_LE(wakes, 2);
}

namespace {

using velotra::testing::HttpTransportTestAccess;
using velotra::testing::RawExchange;
using velotra::testing::RawLoopbackServer;

struct Outcome {
    std::optional<HttpTransport::Response> response;
    std::chrono::steady_clock::time_point at;
};

// Sends `request` and keeps its outcome and when it came.
std::shared_ptr<Outcome> sendKept(HttpTransport::Request request) {
    auto outcome = std::make_shared<Outcome>();
    HttpTransport::shared().send(std::move(request), [outcome](HttpTransport::Response r) {
        outcome->response = std::move(r);
        outcome->at = std::chrono::steady_clock::now();
    });
    return outcome;
}

std::int64_t errorCode(const Outcome& o) {
    return o.response && o.response->error ? o.response->error->code : 0;
}

}  // namespace

TEST(HttpTransportTest, ThirdPartyTransfersKeepToTheirOriginsPlacesAndTheKitsCallsGoAhead) {
    // Trackers on a host that never answers used to hold up every later
    // transfer, and a call's time-out did not count while it waited.
    LoopbackServer silent(16);
    silent.on("GET", "/track").neverAnswer();
    silent.on("GET", "/api").respond(200, "a", "text/plain");
    std::vector<std::shared_ptr<Outcome>> trackers;
    for (int i = 0; i < 40; ++i) {
        auto request = get(silent.url("/track?n=" + std::to_string(i)));
        request.timeoutSeconds = 60;
        trackers.push_back(sendKept(std::move(request)));
    }
    RunLoop::main().runUntilIdle();  // a burst's later transfers start at the loop's next run
    EXPECT_EQ(HttpTransportTestAccess::inFlightAndWaiting(), std::make_pair(HttpTransport::kPerOrigin, 34ul));

    auto late = get(silent.url("/track?n=late"));
    late.timeoutSeconds = 0.3;
    const auto sent = std::chrono::steady_clock::now();
    auto lateOutcome = sendKept(std::move(late));
    auto service = get(silent.url("/api"));
    service.serviceCall = true;
    auto serviceOutcome = sendKept(std::move(service));
    LoopbackServer other;
    other.on("GET", "/page").respond(200, "p", "text/plain");
    auto otherOutcome = sendKept(get(other.url("/page")));

    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return serviceOutcome->response && otherOutcome->response; }));
    EXPECT_EQ(serviceOutcome->response->statusCode, 200);
    EXPECT_EQ(otherOutcome->response->statusCode, 200);
    // The waiting one fails when its own time is up, without being sent.
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return lateOutcome->response.has_value(); }));
    EXPECT_EQ(errorCode(*lateOutcome), url_error::kTimedOut);
    EXPECT_LT(lateOutcome->at - sent, std::chrono::seconds(2));
    for (const auto& request : silent.requests()) EXPECT_NE(request.param("n"), "late");
    EXPECT_EQ(silent.requestCount(), HttpTransport::kPerOrigin + 1);
}

TEST(HttpTransportTest, BulkTransfersThatReceiveNothingGiveTheirPlacesBack) {
    // Images on origins that accept and never answer used to hold the
    // process's bulk places for their whole time-out.
    // Long enough that the live image, which also counts as stalled until its
    // first bytes, is answered on a loaded machine (under ThreadSanitizer, 200 ms
    // was not).
    HttpTransportTestAccess::setBulkStallTimeout(std::chrono::seconds(1));
    std::vector<std::unique_ptr<RawLoopbackServer>> silent;
    for (int i = 0; i < 6; ++i)
        silent.push_back(std::make_unique<RawLoopbackServer>([](const std::string&, std::size_t) { return RawExchange(); }));
    auto image = [](const std::string& url) {
        auto request = get(url);
        request.limitConnections = true;
        request.timeoutSeconds = 30;
        return sendKept(std::move(request));
    };
    std::vector<std::shared_ptr<Outcome>> images;
    for (std::size_t i = 0; i < 36; ++i) images.push_back(image(silent[i % 6]->url("/img" + std::to_string(i))));
    RunLoop::main().runUntilIdle();  // a burst's later transfers start at the loop's next run
    EXPECT_EQ(HttpTransportTestAccess::inFlightAndWaiting(), std::make_pair(HttpTransport::kBulkInFlight, 4ul));

    LoopbackServer live;
    live.on("GET", "/img").respond(200, "i", "image/gif");
    auto liveImage = image(live.url("/img"));
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return liveImage->response.has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(liveImage->response->statusCode, 200) << errorCode(*liveImage);
    ASSERT_TRUE(velotra::testing::pumpUntil(
        [&] { return std::all_of(images.begin(), images.end(), [](const auto& o) { return o->response.has_value(); }); },
        std::chrono::seconds(15)));
    for (const auto& o : images) EXPECT_EQ(errorCode(*o), url_error::kTimedOut);
}

TEST(HttpTransportTest, ANameTheResolverNeverAnswersHoldsNeitherTheMainThreadNorMoreThanOneLookup) {
    // The resolver's thread used to be joined on the main thread when its
    // transfer timed out or was cancelled: the main thread waited for the
    // resolver to give up.
    velotra::testing::SilentResolver resolver({"timeout.silent.test", "cancel.silent.test"});
    auto& loop = RunLoop::main();
    struct Case {
        const char* host;
        bool cancelled;
    };
    for (const Case& c : {Case{"timeout.silent.test", false}, Case{"cancel.silent.test", true}}) {
        SCOPED_TRACE(c.host);
        const auto before = resolver.lookups();
        auto first = get(std::string("http://") + c.host + "/first");
        first.timeoutSeconds = c.cancelled ? 30 : 0.2;
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        if (c.cancelled) first.cancelled = cancel;
        auto outcome = sendKept(std::move(first));
        // More transfers to the name wait for the lookup instead of starting their own.
        std::vector<std::shared_ptr<Outcome>> more;
        for (int i = 0; i < 20; ++i) {
            auto image = get(std::string("http://") + c.host + "/img" + std::to_string(i));
            image.limitConnections = true;
            image.timeoutSeconds = 0.5;
            more.push_back(sendKept(std::move(image)));
        }
        auto longest = std::chrono::steady_clock::duration::zero();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto settled = [&] {
            return (c.cancelled || outcome->response) &&
                   std::all_of(more.begin(), more.end(), [](const auto& o) { return o->response.has_value(); }) &&
                   HttpTransportTestAccess::inFlightAndWaiting() == std::make_pair(0ul, 0ul);
        };
        while (!settled() && std::chrono::steady_clock::now() < until) {
            const auto start = std::chrono::steady_clock::now();
            loop.runUntilIdle();
            longest = std::max(longest, std::chrono::steady_clock::now() - start);
            if (c.cancelled && resolver.lookups() > before) cancel->store(true);
            loop.waitForWork(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(settled());
        if (!c.cancelled) {
            EXPECT_EQ(errorCode(*outcome), url_error::kTimedOut);
        }
        for (const auto& o : more) EXPECT_EQ(errorCode(*o), url_error::kTimedOut);
        EXPECT_LT(longest, std::chrono::milliseconds(16));
        EXPECT_EQ(resolver.lookups(), before + 1);
    }
}

TEST(HttpTransportTest, WhatAKeptConnectionReceivesWhileIdleIsNeverTheNextReply) {
    // A server that sends a copy of its last reply on the idle connection.
    std::atomic<int> served{0};
    RawLoopbackServer server([&](const std::string&, std::size_t) {
        RawExchange exchange;
        exchange.reply = RawLoopbackServer::okReply("id " + std::to_string(served++));
        exchange.thenIdle = exchange.reply;
        return exchange;
    });
    for (std::size_t i = 0; i < 6; ++i) {
        auto outcome = sendKept(get(server.url("/seq")));
        ASSERT_TRUE(velotra::testing::pumpUntil([&] { return outcome->response.has_value(); }));
        ASSERT_FALSE(outcome->response->error) << i;
        EXPECT_EQ(outcome->response->body, "id " + std::to_string(i));
        ASSERT_TRUE(server.waitForIdleSends(i + 1));
    }
}

TEST(HttpTransportTest, EachTransferOnAPooledHandleSendsItsOwnHeaders) {
    // Sequential transfers take the same pooled handle, and its header list
    // while their fields stay the same: a field changed, renamed, added
    // or gone must reach the server as the transfer gives it.
    LoopbackServer server;
    server.on("GET", "/h").respond(200, "{}");
    const HttpHeaders steps[] = {
        {{"X-A", "1"}, {"X-B", "2"}},
        {{"X-A", "1"}, {"X-B", "2"}},
        {{"X-A", "1"}, {"X-B", "3"}},
        {{"X-A", "1"}, {"X-C", "3"}},
        {{"X-A", "1"}, {"X-C", "3"}, {"X-B", "4"}},
        {{"X-A", "1"}},
        {},
        {{"X-A", "1"}, {"X-B", "2"}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        auto request = get(server.url("/h"));
        request.headers = steps[i];
        auto outcome = sendKept(std::move(request));
        ASSERT_TRUE(velotra::testing::pumpUntil([&] { return outcome->response.has_value(); }));
        ASSERT_FALSE(outcome->response->error) << i;
        const auto recorded = server.requests().at(i);
        for (const char* name : {"X-A", "X-B", "X-C"})
            EXPECT_EQ(recorded.header(name), headerValue(steps[i], name)) << i << " " << name;
    }
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(HttpTransportTest, NothingOfOneTransferReachesTheNextOnItsPooledHandle) {
    // A pooled handle is not reset between transfers: right after a transfer
    // of each kind, one of every other kind on that handle is as it asks, not
    // as the last one asked (its method, body, redirects, size bound).
    LoopbackServer server;
    const std::string body(64, 'b');
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) server.on(method, "/plain").respond(200, body, "text/plain");
    server.on("GET", "/jump").redirect(302, server.url("/plain"));
    auto request = [&](const char* method, const char* path, const std::function<void(HttpTransport::Request&)>& set = {}) {
        auto r = get(server.url(path));
        r.method = method;
        if (set) set(r);
        return r;
    };
    auto run = [](HttpTransport::Request r) {
        auto outcome = sendKept(std::move(r));
        EXPECT_TRUE(velotra::testing::pumpUntil([&] { return outcome->response.has_value(); }));
        return outcome->response.value_or(HttpTransport::Response());
    };
    const std::pair<const char*, HttpTransport::Request> kinds[] = {
        {"POST", request("POST", "/plain", [](auto& r) { r.body = "a=1"; })},
        {"PUT", request("PUT", "/plain", [](auto& r) { r.body = "b=2"; })},
        {"DELETE", request("DELETE", "/plain")},
        {"HEAD", request("HEAD", "/plain")},
        {"redirects followed", request("GET", "/jump", [](auto& r) { r.maxRedirects = 5; })},
        {"redirect answered", request("GET", "/jump")},
        {"small bound", request("GET", "/plain", [](auto& r) { r.maxBodyBytes = 4; })},
        {"cut at the bound", request("GET", "/plain", [](auto& r) {
             r.maxBodyBytes = 4;
             r.truncateOversize = true;
         })},
        {"cancellable", request("GET", "/plain", [](auto& r) { r.cancelled = std::make_shared<std::atomic<bool>>(false); })},
        {"plain GET", request("GET", "/plain")},
    };
    using Check = std::function<void(const HttpTransport::Response&, const velotra::testing::RecordedRequest&)>;
    const std::tuple<const char*, HttpTransport::Request, Check> probes[] = {
        {"plain GET", request("GET", "/plain"),
         [&](const auto& reply, const auto& sent) {
             EXPECT_FALSE(reply.error);
             EXPECT_EQ(reply.statusCode, 200);
             EXPECT_EQ(reply.body, body);
             EXPECT_FALSE(reply.redirectURL);
             EXPECT_EQ(sent.method, "GET");
             EXPECT_FALSE(sent.header("Content-Length"));
             EXPECT_FALSE(sent.header("Content-Type"));
         }},
        {"redirect answered", request("GET", "/jump"),
         [&](const auto& reply, const auto& sent) {
             EXPECT_FALSE(reply.error);
             EXPECT_EQ(reply.statusCode, 302);
             EXPECT_EQ(reply.redirectURL, server.url("/plain"));
             EXPECT_EQ(sent.path, "/jump");
         }},
        {"cut at 32", request("GET", "/plain", [](auto& r) {
             r.maxBodyBytes = 32;
             r.truncateOversize = true;
         }),
         [&](const auto& reply, const auto&) {
             EXPECT_FALSE(reply.error);
             EXPECT_EQ(reply.body, body.substr(0, 32));
         }},
        {"bound of 8", request("GET", "/plain", [](auto& r) { r.maxBodyBytes = 8; }),
         [&](const auto& reply, const auto&) {
             ASSERT_TRUE(reply.error);
             EXPECT_EQ(reply.error->code, url_error::kDataLengthExceedsMaximum);
         }},
        {"empty POST", request("POST", "/plain"),
         [&](const auto& reply, const auto& sent) {
             EXPECT_EQ(reply.body, body);
             EXPECT_EQ(sent.method, "POST");
             EXPECT_EQ(sent.body, "");
         }},
        {"DELETE", request("DELETE", "/plain"),
         [&](const auto& reply, const auto& sent) {
             EXPECT_EQ(reply.body, body);
             EXPECT_EQ(sent.method, "DELETE");
             EXPECT_EQ(sent.body, "");
         }},
    };
    for (const auto& [kind, first] : kinds) {
        for (const auto& [what, probe, check] : probes) {
            SCOPED_TRACE(std::string(what) + " after " + kind);
            run(first);
            const auto reply = run(probe);
            check(reply, server.requests().back());
        }
    }
}

TEST(HttpTransportTest, AKeptConnectionThatFailsARequestOnlyAnIdempotentOneIsSentAgain) {
    // Each connection answers its first request; the second is read and then
    // the connection is reset (GET) or closed without a reply (POST).
    struct Case {
        const char* method;
        RawExchange::After cut;
        bool answered;
    };
    for (const Case& c : {Case{"GET", RawExchange::After::Reset, true}, Case{"POST", RawExchange::After::Close, false}}) {
        SCOPED_TRACE(c.method);
        RawLoopbackServer server([&](const std::string&, std::size_t onConnection) {
            RawExchange exchange;
            if (onConnection == 0)
                exchange.reply = RawLoopbackServer::okReply("ok");
            else
                exchange.after = c.cut;
            return exchange;
        });
        for (int i = 0; i < 4; ++i) {
            auto request = get(server.url("/n" + std::to_string(i)));
            request.method = c.method;
            request.body = c.method == std::string("POST") ? "body " + std::to_string(i) : "";
            auto outcome = sendKept(std::move(request));
            ASSERT_TRUE(velotra::testing::pumpUntil([&] { return outcome->response.has_value(); }));
            // Every request but the first goes out on a kept connection that
            // the server then cuts; a POST that failed leaves none kept.
            if (c.answered || i % 2 == 0) {
                EXPECT_FALSE(outcome->response->error) << i;
                EXPECT_EQ(outcome->response->body, "ok") << i;
            } else {
                EXPECT_EQ(errorCode(*outcome), url_error::kNetworkConnectionLost) << i;
            }
        }
        // A GET was sent again on a new connection; a POST reached the server once.
        const auto requests = server.requests();
        for (int i = 0; i < 4; ++i) {
            const auto sent = std::count_if(requests.begin(), requests.end(), [&](const std::string& r) {
                return r.find("/n" + std::to_string(i) + " ") != std::string::npos;
            });
            EXPECT_EQ(sent, c.answered && i > 0 ? 2 : 1) << i;
        }
    }
}

namespace {

// A listening socket on 127.0.0.1 that accepts nothing: readable once a
// client has connected to it.
class IdleListener {
public:
    IdleListener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    }
    ~IdleListener() {
        if (fd_ >= 0) ::close(fd_);
    }
    IdleListener(const IdleListener&) = delete;
    IdleListener& operator=(const IdleListener&) = delete;

    const std::string& url() const { return url_; }
    bool connectedWithin(int milliseconds) const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, milliseconds) == 1;
    }

private:
    int fd_;
    std::string url_;
};

}  // namespace

TEST(HttpTransportTest, ATransferTheHostSendsBetweenRunsGoesOutInsideSendAndOneSentInARunAtItsIdlePoint) {
    auto& loop = RunLoop::main();
    const int host = loop.wakeUpFileDescriptor();
    ASSERT_GE(host, 0);
    LoopbackServer server;
    server.on("GET", "/first").respond(200, "f", "text/plain");
    server.on("GET", "/held").neverAnswer();
    bool done = false;
    HttpTransport::shared().send(get(server.url("/first")), [&](HttpTransport::Response) { done = true; });
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return done; }));

    // Sent by the host between runs, on the kept connection: the request
    // reaches the server with no run of the loop, and the host is not woken.
    HttpTransport::shared().send(get(server.url("/held")), nullptr);
    auto arrived = std::async(std::launch::async, [&] { return server.waitForRequests(2, std::chrono::seconds(5)); });
    EXPECT_TRUE(arrived.get());
    pollfd p{host, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);

    // Sent from a completion (inside a run): not even connected when send()
    // returns, it starts once the run's tasks are done.
    IdleListener listener;
    ASSERT_FALSE(listener.url().empty());
    bool connectedInSend = true;
    HttpTransport::shared().send(get("ftp://127.0.0.1/"), [&](HttpTransport::Response) {
        HttpTransport::shared().send(get(listener.url()), nullptr);
        connectedInSend = listener.connectedWithin(0);
    });
    EXPECT_TRUE(velotra::testing::pumpUntil([&] { return listener.connectedWithin(0); }));
    EXPECT_FALSE(connectedInSend);

    // What a kept connection received while idle, with no run since, is
    // still looked at before a transfer started inside send() reuses it.
    std::atomic<int> served{0};
    RawLoopbackServer idle([&](const std::string&, std::size_t) {
        RawExchange exchange;
        exchange.reply = RawLoopbackServer::okReply("id " + std::to_string(served++));
        exchange.thenIdle = exchange.reply;
        return exchange;
    });
    for (int i = 0; i < 3; ++i) {
        auto outcome = sendKept(get(idle.url("/seq")));
        ASSERT_TRUE(velotra::testing::pumpUntil([&] { return outcome->response.has_value(); }));
        EXPECT_EQ(outcome->response->body, "id " + std::to_string(i));
        auto idleSent = std::async(std::launch::async, [&] { return idle.waitForIdleSends(i + 1); });
        ASSERT_TRUE(idleSent.get());
    }
}

TEST(HttpTransportTest, ABurstTheHostSendsBetweenRunsStartsAFewTransfersInsideSendAndTheRestAtTheNextRun) {
    // A host event that sent many trackers started every one of them inside
    // send(), and the event took tens of milliseconds.
    auto& loop = RunLoop::main();
    const int host = loop.wakeUpFileDescriptor();
    ASSERT_GE(host, 0);
    IdleListener listeners[3];
    loop.runUntilIdle();
    constexpr std::size_t kBurst = 12;
    for (std::size_t i = 0; i < kBurst; ++i)
        HttpTransport::shared().send(get(listeners[i % 3].url() + "t" + std::to_string(i)), nullptr);
    // The kit's own call, sent after them, still goes out at once.
    auto call = get(listeners[0].url() + "call");
    call.serviceCall = true;
    HttpTransport::shared().send(std::move(call), nullptr);
    EXPECT_EQ(HttpTransportTestAccess::inFlightAndWaiting(),
              std::make_pair(HttpTransport::kStartsInsideSend + 1, kBurst - HttpTransport::kStartsInsideSend));
    // The host is woken for the others, which start at the loop's next run.
    pollfd p{host, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    loop.runUntilIdle();
    EXPECT_EQ(HttpTransportTestAccess::inFlightAndWaiting(), std::make_pair(kBurst + 1, 0ul));
    for (auto& listener : listeners) EXPECT_TRUE(listener.connectedWithin(1000));
    HttpTransportTestAccess::reset();
}
