/*
 * Runs the category use case end to end against a loopback server, with the real request service
 * behind the provider's chain, so each test checks what goes over the wire and what the signal
 * settles with.
 */
#include <velotra/Lib/Ad/Network/KestradServiceApiVLTRequestImpl.h>

#include <velotra/Lib/Ad/DI/KestradProvider.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

using namespace velotra;

namespace {

class CpsCategoriesTest : public ::testing::Test {
protected:
    // The use case as the core provider builds it: request on the campaign base, service, provider.
    std::shared_ptr<MivoGetCpsCategoriesUseCase> useCase() {
        // The base URL ends in /api, so the category path is expected at
        // /api/shopping/categories/.
        auto service = std::make_shared<KestradServiceApiVLTRequestImpl>(
            VLTRequest::requestWithBaseUrl(server.url("/api")));
        return KestradProvider(service).getCpsCategoriesUseCase();
    }

    static void settle(const platform::Signal<Json>& signal) {
        // Drives the run loop until the signal has a value or a failure; the test stops if it
        // never does.
        ASSERT_TRUE(velotra::testing::pumpUntil([&] { return signal.isSettled(); }));
    }

    velotra::testing::LoopbackServer server;
};

}  // namespace

TEST_F(CpsCategoriesTest, EachExecuteSendsOneGetAndHandsTheReplyOnUnchanged) {
    // The mixed entries show that nothing along the chain checks the reply's contents.
    const Json names = Json::array({"fashion", "beauty", 7, Json::object()});
    server.on("GET", "/api/shopping/categories/").respondJson(200, names);
    auto categories = useCase();

    auto first = categories->execute();
    EXPECT_FALSE(first.isSettled());  // the request is on its way, the outcome comes later
    settle(first);
    EXPECT_EQ(first.value(), names);
    EXPECT_EQ(server.requestCount(), 1u);

    settle(categories->execute());  // nothing is cached
    ASSERT_EQ(server.requestCount(), 2u);
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/api/shopping/categories/");
        EXPECT_TRUE(request.param("sdk_version"));  // the default parameters go along
    }
}

TEST_F(CpsCategoriesTest, AFailedRequestFailsWithThePlatformError) {
    server.on("GET", "/api/shopping/categories/").respondJson(500, Json{{"error", "down"}});
    auto signal = useCase()->execute();
    settle(signal);

    ASSERT_TRUE(signal.error());
    EXPECT_EQ(signal.error()->httpStatusCode(), 500);
    // The failure is the request's raw error carrying status 500, not a stream error.
    EXPECT_FALSE(VLTError::fromStreamError(*signal.error()));
    EXPECT_FALSE(signal.value());
}
