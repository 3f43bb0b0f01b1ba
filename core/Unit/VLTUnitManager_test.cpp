/*
 * Tests VLTUnitManager against a loopback campaign server set up through ServiceEnvironment.
 * Managers are built on a CountingUnitApi, which wraps the real request-based unit service and
 * counts each reply it passes on, so settle(n) can wait until n fetches have finished before the
 * setting is read. The tests check the 1:1 default and the refetch on each read until a fetch
 * succeeds, the setting each reply shape leaves, that a late failure keeps fetched settings, and
 * how unit ids reach the URL.
 */
#include <velotra/core/Unit/VLTUnitManager.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Lib/Unit/MivoUnitServiceApiVLTRequestImpl.h>
#include <velotra/core/Velotra.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <atomic>

namespace velotra {
namespace {

using testing::LoopbackServer;

// The provider's unit service, counting the replies it has handed on (the
// count moves before the manager hears the reply, in the same main-queue task).
class CountingUnitApi : public MivoUnitServiceApi {
public:
    // The inner service uses the campaign URL from the kit's provider, which requests show landing
    // on the loopback server.
    CountingUnitApi()
        : inner_(std::make_shared<MivoUnitServiceApiVLTRequestImpl>(VLTRequest::requestWithBaseUrl(
              VelotraInternal::sharedInstance()->provider()->serviceUrlProvider()->getCampaignServiceUrl()))) {}

    platform::Signal<MivoUnitSetting> getUnitSetting(const std::string& unitId) override {
        auto signal = inner_->getUnitSetting(unitId);
        // Counting callbacks subscribe beside the manager's. Replies and errors both count, so
        // settled counts fetches finished either way.
        signal.subscribe([this](const MivoUnitSetting&) { ++settled; }, [this](const platform::Error&) { ++settled; });
        return signal;
    }

    std::atomic<int> settled{0};

private:
    std::shared_ptr<MivoUnitServiceApi> inner_;
};

class VLTUnitManagerTest : public ::testing::Test {
protected:
    // env_ is declared after server_, so the server exists when its base URL is passed in.
    VLTUnitManagerTest() : env_(server_.baseUrl()) {}

    void SetUp() override {
        testing::installFakeDevice();
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
    }

    std::shared_ptr<VLTUnitManager> makeManager(const std::string& unitId) {
        // Each call replaces api_, so settle counts only replies for the newest manager.
        api_ = std::make_shared<CountingUnitApi>();
        return VLTUnitManager::managerForUnitId(unitId, std::make_shared<MivoUnitUseCase>(api_));
    }

    // Waits until `count` replies were handled.
    void settle(int count) {
        ASSERT_TRUE(testing::pumpUntil([&] { return api_->settled >= count; }));
    }

    std::shared_ptr<CountingUnitApi> api_;
    LoopbackServer server_;
    testing::ServiceEnvironment env_;
};

TEST_F(VLTUnitManagerTest, AnswersOneToOneUntilFetchedThenStopsFetching) {
    server_.on("GET", "/api/units/unit-1")
        .respondJson(200, {{"settings", {{"base_reward", 5}, {"feed_ratio", {{"ad", 3}, {"content", 1}}}}}});
    // The provider's use case reaches the campaign address.
    VLTUnitManager::managerForUnitId("unit-1");
    // The one-argument factory goes through the kit's provider, and its request on this path shows
    // the provider's campaign address is the loopback server.
    ASSERT_TRUE(server_.waitForRequests(1));
    EXPECT_EQ(server_.requests()[0].path, "/api/units/unit-1");

    auto manager = makeManager("unit-1");
    // This read comes before any reply, so it returns the default object itself at 1:1 and starts
    // a second fetch.
    auto first = manager->setting();
    EXPECT_EQ(first, manager->defaultSetting());
    EXPECT_EQ(first->feedAdRatio(), 1u);
    EXPECT_EQ(first->feedArticleRatio(), 1u);
    settle(2);  // the one of creation and the one of the read
    // Three requests in all: the provider-made manager's one and this manager's two.
    ASSERT_EQ(server_.requestCount(), 3u);
    for (const auto& request : server_.requests()) {
        EXPECT_EQ(request.query, "");  // no parameters at all
        EXPECT_FALSE(request.header("Authorization"));
    }

    auto fetched = manager->setting();
    EXPECT_EQ(fetched->feedAdRatio(), 3u);
    EXPECT_EQ(fetched->feedArticleRatio(), 1u);
    EXPECT_EQ(manager->setting(), fetched);
    // Once a fetch has succeeded, reads start no more fetches, so the count stays at three after
    // the loop runs.
    testing::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(server_.requestCount(), 3u);
}

TEST_F(VLTUnitManagerTest, RepliesAndTheSettingTheyLeave) {
    struct Case {
        const char* name;
        int status;
        Json body;
        bool stillDefault;
        std::uint64_t ad, content;
    };
    // Missing settings or feed_ratio gives 0 and 0, and a negative part reads as 1. A feed_ratio
    // that is not an object, or an HTTP error, leaves the default object in place.
    const Case cases[] = {
        {"no settings gives 0 and 0", 200, Json::object(), false, 0, 0},
        {"no feed_ratio gives 0 and 0", 200, {{"settings", {{"base_reward", 1}}}}, false, 0, 0},
        {"a negative ratio reads as 1", 200, {{"settings", {{"feed_ratio", {{"ad", 4}, {"content", -2}}}}}}, false, 4, 1},
        {"feed_ratio not a dictionary", 200, {{"settings", {{"feed_ratio", "3:1"}}}}, true, 1, 1},
        {"server error", 500, Json::object(), true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        // Each case gets its own server and environment, and resetProcess runs before the manager
        // is made.
        testing::ServiceEnvironment env(server.baseUrl());
        testing::resetProcess();
        server.on("GET", "/api/units/u").respondJson(c.status, c.body);
        auto manager = makeManager("u");
        settle(1);

        auto setting = manager->setting();
        EXPECT_EQ(setting == manager->defaultSetting(), c.stillDefault);
        EXPECT_EQ(setting->feedAdRatio(), c.ad);
        EXPECT_EQ(setting->feedArticleRatio(), c.content);
        // A default result means the read above started a second fetch, so the server must see two
        // requests.
        if (c.stillDefault) {
            // Only defaults known: the read asked again.
            EXPECT_TRUE(server.waitForRequests(2));
        }
    }
}

TEST_F(VLTUnitManagerTest, ALateFailureNeverReplacesFetchedSettings) {
    // Creation and the first read start two fetches; the first succeeds, the
    // second fails after it.
    std::atomic<int> served{0};
    // The first request succeeds at once and later ones fail after 150 ms, so the failure lands
    // after the success has been applied.
    server_.on("GET", "/api/units/unit-2").handle([&served](const testing::RecordedRequest&) {
        testing::ScriptedReply reply;
        if (served++ == 0) {
            reply.body = R"({"settings":{"feed_ratio":{"ad":2,"content":5}}})";
        } else {
            reply.status = 500;
            reply.body = "{}";
            reply.delay = std::chrono::milliseconds(150);
        }
        return reply;
    });
    auto manager = makeManager("unit-2");
    manager->setting();
    // Waits for both replies, the failure included, before reading.
    settle(2);

    auto setting = manager->setting();
    EXPECT_EQ(setting->feedAdRatio(), 2u);
    EXPECT_EQ(setting->feedArticleRatio(), 5u);
}

TEST_F(VLTUnitManagerTest, UnitIdIsOnePathSegmentAndAnEmptyIdSendsNothing) {
    // The route is the unit id with its slash, question mark and space kept inside one path
    // segment, as the server sees the decoded path.
    server_.on("GET", "/api/units/a/b?c d")
        .respondJson(200, {{"settings", {{"feed_ratio", {{"ad", 4}, {"content", 2}}}}}});
    auto manager = makeManager("a/b?c d");
    settle(1);
    auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "");  // "?" stayed inside the segment
    EXPECT_EQ(manager->setting()->feedAdRatio(), 4u);

    // An empty unit id is refused with code 2 before anything is sent.
    auto api = std::make_shared<MivoUnitServiceApiVLTRequestImpl>(VLTRequest::requestWithBaseUrl(server_.url("/api")));
    std::optional<platform::Error> error;
    // The error callback runs before subscribe returns, because the refusal happens without
    // sending anything.
    api->getUnitSetting("").subscribe({}, [&](const platform::Error& e) { error = e; });
    ASSERT_TRUE(error);
    // fromStreamError turns the stream error back into a kit error, which carries the invalid
    // request code.
    auto refused = VLTError::fromStreamError(*error);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), VLTErrorCodeInvalidRequest);
    auto empty = makeManager("");
    EXPECT_EQ(empty->setting(), empty->defaultSetting());
    // The empty-id manager's creation fetch and its read's fetch are both refused at once, so
    // settled is already 2 without pumping, and no request reaches the server.
    EXPECT_EQ(api_->settled, 2);  // both refused at once
    testing::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(server_.requestCount(), 1u);
}

}  // namespace
}  // namespace velotra
