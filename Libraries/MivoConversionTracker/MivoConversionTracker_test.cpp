/*
 * Drives the conversion tracker under a manual clock. Hiding and showing a view in a key window
 * stands for leaving and returning, ticks advance the clock by hand, and a loopback server counts
 * the conversion-check GETs. The tests cover each outcome after a return, a second return after
 * settling, and observing that ends without a return.
 */
#include <velotra/Libraries/MivoConversionTracker/MivoConversionTracker.h>

#include <velotra/Libraries/MivoLandingObserver/MivoLandingObserver.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using namespace velotra::platform;

class MivoConversionTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With a manual clock, ticks() is the only way the observer's timers fire, so each step is
        // deterministic.
        velotra::testing::installManualClock();
        window->addSubview(view);
        window->makeKeyAndVisible();
    }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i)
            velotra::testing::advanceClock(platform::seconds(MivoLandingObserver::kTickInterval));
    }
    // The user leaves for `away` ticks and comes back.
    void leaveAndReturn(int away) {
        view->setHidden(true);
        ticks(away);
        view->setHidden(false);
        ticks(1);
    }

    velotra::testing::LoopbackServer server;
    MivoConversionTracker tracker{std::make_shared<MivoCheckStatusUseCase>(nullptr)};
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect::make(0, 0, 320, 568));
    std::shared_ptr<View> view = std::make_shared<View>(Rect::make(10, 10, 100, 100));
};

TEST_F(MivoConversionTrackerTest, ChecksTheUrlOnceTheUserIsBack) {
    struct Case {
        const char* name;
        bool withUrl;
        int status;
        const char* body;
        bool completes;
        // The failure expected: its domain, its code and either its "message"
        // or the HTTP status it carries.
        const char* domain;
        std::int64_t code;
        const char* message;
        std::int64_t httpStatus;
    };
    // One row per outcome: confirmed completes; a false result fails with INVALID RESPONSE; no URL
    // fails with code -1 after the return and sends no request; a 500 fails in the URL error
    // domain carrying the status.
    const Case cases[] = {
        {"confirmed", true, 200, R"({"result":true})", true, "", 0, "", 0},
        {"not confirmed", true, 200, R"({"result":false})", false, "MivoCheckStatusUseCase", 0, "INVALID RESPONSE", 0},
        {"no URL", false, 200, "", false, "MivoCheckStatusUseCase", -1, "INVALID URL", 0},
        {"server error", true, 500, R"({"result":true})", false, url_error::kDomain, 0, "", 500},
    };
    // Server requests accumulate across rows, so the expected count is kept as a running total
    // rather than reset.
    std::size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/conversion").respond(c.status, c.body);
        auto url = c.withUrl ? std::optional<std::string>(server.url("/conversion?ad=1")) : std::nullopt;
        auto result = tracker.checkConversion(url, view);
        view->setHidden(true);
        ticks(4);
        // After four hidden ticks the user is still away, so there is no outcome and no new
        // request.
        EXPECT_FALSE(result.isSettled());  // nothing before the return
        EXPECT_EQ(server.requestCount(), requests);
        view->setHidden(false);
        ticks(1);
        ASSERT_TRUE(velotra::testing::pumpUntil([&] { return result.isSettled(); }));
        // Only rows with a URL add a request; the no-URL row fails without one.
        if (c.withUrl) ++requests;
        EXPECT_EQ(server.requestCount(), requests);
        ASSERT_EQ(result.error().has_value(), !c.completes);
        if (c.completes) continue;
        const platform::Error error = *result.error();
        EXPECT_EQ(error.domain, c.domain);
        // Code and message are checked only for rows that give a message; the server-error row is
        // checked by its status instead.
        if (*c.message) {
            EXPECT_EQ(error.code, c.code);
            EXPECT_EQ(error.info<std::string>("message"), c.message);
        }
        EXPECT_EQ(error.httpStatusCode(), c.httpStatus);
    }
}

TEST_F(MivoConversionTrackerTest, ASecondReturnSendsNoSecondCheck) {
    server.on("GET", "/conversion").respond(200, R"({"result":true})");
    auto result = tracker.checkConversion(server.url("/conversion"), view);
    leaveAndReturn(3);
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return result.isSettled(); }));
    leaveAndReturn(3);
    velotra::testing::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(server.requestCount(), 1u);
    // No observer timer is left on the main run loop after the check settles.
    EXPECT_EQ(RunLoop::main().timerCount(), 0u);
}

TEST_F(MivoConversionTrackerTest, EndsWithAFailureWhenTheViewIsGoneButNotWhenTheUserNeverLeft) {
    auto stayed = tracker.checkConversion(server.url("/conversion"), view);
    // Without a departure the check never settles, however long the clock runs.
    ticks(50);
    EXPECT_FALSE(stayed.isSettled());  // never left: nothing to check

    auto gone = tracker.checkConversion(server.url("/conversion"), view);
    view->removeFromSuperview();
    ticks(2);
    // Freeing the view ends observing, and the next tick settles the check with the no-return
    // failure.
    view.reset();
    ticks(1);
    ASSERT_TRUE(gone.isSettled());
    ASSERT_TRUE(gone.error());
    EXPECT_EQ(gone.error()->code, MivoConversionTracker::kNoReturnCode);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(Application::shared()->activeBackgroundTaskCount(), 0u);
}

}  // namespace
}  // namespace velotra
