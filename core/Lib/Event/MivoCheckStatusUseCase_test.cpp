/*
 * Checks against a loopback server that the status use case completes only for {"result":true}
 * with status 200. Other 200 replies fail with its own domain, code 0 and "INVALID RESPONSE", and
 * a 500 fails with the URL-error domain. The settled outcome is replayed to a subscriber that
 * attaches afterwards.
 */
#include <velotra/core/Lib/Event/MivoCheckStatusUseCase.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

using namespace velotra;
namespace vt = velotra::testing;

TEST(MivoCheckStatusUseCaseTest, CompletesOnlyOnResultTrueAndReplaysToLateSubscribers) {
    vt::LoopbackServer server;
    const struct {
        const char* body;
        int status;
        bool completes;
        const char* domain;
    } cases[] = {{R"({"result":true})", 200, true, ""},
                 {R"({"result":false})", 200, false, "MivoCheckStatusUseCase"},
                 {R"({"other":1})", 200, false, "MivoCheckStatusUseCase"},
                 {R"([true])", 200, false, "MivoCheckStatusUseCase"},
                 {R"({"result":"true"})", 200, false, "MivoCheckStatusUseCase"},
                 {R"({"result":true})", 500, false, platform::url_error::kDomain}};
    auto useCase = VelotraInternal::sharedInstance()->provider()->checkStatusUseCase();
    // The provider builds a new use case on each call, and that use case runs on a request without
    // base URL.
    EXPECT_NE(useCase, VelotraInternal::sharedInstance()->provider()->checkStatusUseCase());
    EXPECT_FALSE(useCase->request()->baseUrl());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server.on("GET", "/check").respond(c.status, c.body);
        auto signal = useCase->execute(server.url("/check"));
        // Pumps the run loop until the signal settles, so the subscription below comes strictly
        // after the outcome.
        ASSERT_TRUE(vt::pumpUntil([&] { return signal.isSettled(); }));

        // Subscribed after it finished: the outcome is replayed.
        bool completed = false;
        std::optional<platform::Error> error;
        signal.subscribeCompletion([&](const platform::Error& e) { error = e; }, [&] { completed = true; });
        EXPECT_EQ(completed, c.completes);
        if (!c.completes) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, c.domain);
            // Only the use case's own errors carry code 0 and the message; the HTTP-error case is
            // checked by domain alone.
            if (std::string(c.domain) == "MivoCheckStatusUseCase") {
                EXPECT_EQ(error->code, 0);
                EXPECT_EQ(error->info<std::string>("message"), "INVALID RESPONSE");
            }
        }
    }
}
