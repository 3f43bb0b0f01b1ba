#include <velotra/platform/Net/HttpTransport.h>

#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/ImageLoader.h>
#include <velotra/platform/Web/HTTPWebEngine.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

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
    // Images to one host hold at most kBulkPerOrigin places; the others wait.
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return server.requestCount() >= 8 + HttpTransport::kBulkPerOrigin; }));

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
    const std::size_t burst = HttpTransport::kBulkPerOrigin * 3;
    for (std::size_t i = 0; i < burst; ++i) bulk(std::to_string(i));
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    bulk("cancelled", cancelled);
    bulk("last");
    cancelled->store(true);
    EXPECT_EQ(velotra::testing::HttpTransportTestAccess::inFlightAndWaiting(),
              std::make_pair(HttpTransport::kBulkPerOrigin, burst + 2 - HttpTransport::kBulkPerOrigin));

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
    EXPECT_LE(connections.size(), HttpTransport::kBulkPerOrigin);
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
