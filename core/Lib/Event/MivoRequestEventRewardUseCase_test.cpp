// Event tracking, reward status check and their chain, on the loopback server.
#include <velotra/core/Lib/Event/MivoRequestEventRewardUseCase.h>

#include <velotra/core/Lib/Event/MivoEventProvider.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

using namespace velotra;
namespace vt = velotra::testing;

namespace {

// Each test gets a fresh loopback server and a provider whose two use cases share one request
// without base URL.
class EventUseCaseTest : public ::testing::Test {
protected:
    // Builds an event whose tracking URLs and reward status-check URL all point at the loopback
    // server.
    std::shared_ptr<MivoEvent> event(const std::vector<std::string>& paths, const std::string& statusPath = "/status") {
        Json urls = Json::array();
        for (const auto& p : paths) urls.push_back(server.url(p));
        return std::make_shared<MivoEvent>(Json{{"event_type", "landed"},
                                                {"tracking_urls", urls},
                                                {"reward", {{"amount", 7}, {"status_check_url", server.url(statusPath)}}}});
    }

    // The paths the server received, in the order it lists them.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.path);
        return out;
    }

    vt::LoopbackServer server;
    MivoEventProvider provider{VLTRequest::requestWithoutBaseUrl()};
};

// Records whether a callback ran, whether it was the success one, and the error it got.
struct Outcome {
    bool done = false;
    bool succeeded = false;
    platform::Error error;
};

}  // namespace

// /t2 answers 500 and the others get the server's default reply. All three are still requested,
// and the failure runs exactly once with the empty-domain, code-0 error rather than the HTTP
// error.
TEST_F(EventUseCaseTest, TrackingCallsEveryUrlAndFailsOnceWhenOneFails) {
    server.on("GET", "/t1");
    server.on("GET", "/t2").respond(500, "{}");
    server.on("GET", "/t3");
    Outcome outcome;
    int failures = 0;
    provider.requestEventTrackingUseCase()->execute(
        event({"/t1", "/t2", "/t3"}), [&] { outcome.done = outcome.succeeded = true; },
        [&](const platform::Error& error) {
            ++failures;
            outcome.done = true;
            outcome.error = error;
        });
    ASSERT_TRUE(vt::pumpUntil([&] { return outcome.done; }));
    // Extra pumping gives any second failure call time to show up.
    vt::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.domain, "");
    EXPECT_EQ(outcome.error.code, 0);
    EXPECT_EQ(server.requestCount(), 3u);
    // Each carries the request layer's default parameters.
    for (const auto& r : server.requests()) EXPECT_TRUE(r.param("sdk_version")) << r.path;
}

TEST_F(EventUseCaseTest, TrackingWithoutUrlsSucceedsOnALaterTurnWithoutRequests) {
    bool succeeded = false;
    provider.requestEventTrackingUseCase()->execute(event({}), [&] { succeeded = true; }, nullptr);
    // Nothing runs inside execute; the success waits for the main loop to turn.
    EXPECT_FALSE(succeeded);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(server.requestCount(), 0u);
}

// Only the exact lowercase "success" inside an object marks the reward, while onSuccess runs in
// every case.
TEST_F(EventUseCaseTest, StatusCheckMarksTheRewardOnlyOnSuccess) {
    const struct {
        Json reply;
        bool marked;
    } cases[] = {{Json{{"reward_status", "success"}}, true},
                 {Json{{"reward_status", "pending"}}, false},
                 {Json{{"reward_status", "SUCCESS"}}, false},
                 {Json::array({"success"}), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        server.on("GET", "/status").respondJson(200, c.reply);
        // Each case uses a fresh reward, so an earlier mark cannot carry over.
        auto reward = event({})->reward();
        bool succeeded = false;
        provider.checkRewardStatusUseCase()->execute(reward, [&] { succeeded = true; }, nullptr);
        ASSERT_TRUE(vt::pumpUntil([&] { return succeeded; }));
        EXPECT_EQ(reward->isRewarded(), c.marked);
    }

    // A failed check hands on the request's platform error and marks nothing.
    server.on("GET", "/status").respond(503, "{}");
    auto reward = event({})->reward();
    std::optional<platform::Error> error;
    provider.checkRewardStatusUseCase()->execute(reward, nullptr, [&](const platform::Error& e) { error = e; });
    ASSERT_TRUE(vt::pumpUntil([&] { return error.has_value(); }));
    // The failure carries the HTTP status of the 503 reply.
    EXPECT_EQ(error->httpStatusCode(), 503);
    EXPECT_FALSE(reward->isRewarded());
}

TEST_F(EventUseCaseTest, EventRewardTracksThenReportsRequestedThenChecksStatus) {
    server.on("GET", "/t1");
    server.on("GET", "/t2");
    server.on("GET", "/status").respondJson(200, Json{{"reward_status", "success"}});
    std::vector<std::string> order;
    auto ev = event({"/t1", "/t2"});
    bool done = false;
    provider.getMivoRequestEventRewardUseCase()->execute(
        ev,
        [&] {
            order.push_back("requested");
            // Every tracking URL has answered; the check is not sent yet.
            EXPECT_EQ(server.requestCount(), 2u);
        },
        [&] {
            order.push_back("success");
            done = true;
        },
        [&](const platform::Error&) { done = true; });
    ASSERT_TRUE(vt::pumpUntil([&] { return done; }));
    // onRequested runs strictly before onSuccess.
    EXPECT_EQ(order, (std::vector<std::string>{"requested", "success"}));
    auto hit = paths();
    ASSERT_EQ(hit.size(), 3u);
    // The status check is the third request, after both tracking calls.
    EXPECT_EQ(hit[2], "/status");
    EXPECT_TRUE(ev->reward()->isRewarded());
    // The provider hands out the same chained instance each time.
    EXPECT_EQ(provider.getMivoRequestEventRewardUseCase(), provider.getMivoRequestEventRewardUseCase());
}

TEST_F(EventUseCaseTest, EventRewardWithFailedTrackingNeverChecksStatus) {
    server.on("GET", "/t1").respond(404, "{}");
    bool requested = false, failed = false;
    provider.getMivoRequestEventRewardUseCase()->execute(
        event({"/t1"}), [&] { requested = true; }, nullptr, [&](const platform::Error&) { failed = true; });
    ASSERT_TRUE(vt::pumpUntil([&] { return failed; }));
    // Pumps on to confirm that no status request follows the failure.
    vt::pumpFor(std::chrono::milliseconds(30));
    EXPECT_FALSE(requested);
    EXPECT_EQ(paths(), std::vector<std::string>{"/t1"});
}

TEST_F(EventUseCaseTest, EventRewardEndsQuietlyWhenTheUseCaseIsGone) {
    server.on("GET", "/t1");
    bool called = false;
    {
        // Null parts make their own requests, and the use case is only referenced inside this
        // scope.
        auto useCase = std::make_shared<MivoRequestEventRewardUseCase>(nullptr, nullptr);
        useCase->execute(event({"/t1"}), [&] { called = true; }, [&] { called = true; },
                         [&](const platform::Error&) { called = true; });
    }
    // Waits on the server rather than a callback, since the tracking request still goes out after
    // the owner is gone.
    ASSERT_TRUE(server.waitForRequests(1));
    vt::pumpFor(std::chrono::milliseconds(50));
    // The continuation found the use case gone, so neither onRequested nor any later callback ran.
    EXPECT_FALSE(called);
    EXPECT_EQ(server.requestCount(), 1u);  // no status check
}
