// The test server the network tests run against: it must stop promptly with
// connections open, and touch no descriptor it does not own while it stops.
#include <velotra/testing/LoopbackServer.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace velotra {
namespace {

using testing::LoopbackServer;

// A kept-alive idle connection, a held request and clients that keep opening
// and closing connections while the server stops: all end, and no descriptor
// is shut down while the server's threads close it (the thread sanitizer
// build reports that race).
TEST(LoopbackServer, StopsWithIdleHeldAndClosingConnections) {
    for (int round = 0; round < 5; ++round) {
        auto server = std::make_unique<LoopbackServer>();
        server->on("GET", "/ok").respond(200, "{}");
        server->on("GET", "/held").neverAnswer();
        const int port = server->port();

        httplib::Client idle("127.0.0.1", port);
        idle.set_keep_alive(true);
        auto first = idle.Get("/ok");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status, 200);

        std::thread held([port] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(std::chrono::seconds(30));
            auto reply = client.Get("/held");
            if (reply) {
                EXPECT_EQ(reply->status, 503);
            }
        });

        std::atomic<bool> done{false};
        std::vector<std::thread> churn;
        for (int i = 0; i < 3; ++i) {
            churn.emplace_back([port, &done] {
                while (!done.load()) {
                    httplib::Client client("127.0.0.1", port);
                    client.set_connection_timeout(std::chrono::milliseconds(200));
                    client.Get("/ok");
                }
            });
        }
        ASSERT_TRUE(server->waitForRequests(8));
        server.reset();
        done = true;
        for (auto& t : churn) t.join();
        held.join();
    }
}

}  // namespace
}  // namespace velotra
