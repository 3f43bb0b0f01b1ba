/*
 * Tests VLTRewardHandler against a loopback server and, in the last two tests, against a fake
 * request that answers synchronously. Before each test the fixture signs in profile "user-9" and
 * stores a token. Every ad it builds carries id 31, so any two of them count as the same campaign
 * for pooling and for the one-claim-in-flight rule. run() makes a request on a fresh kit handler
 * and pumps the run loop until onComplete fires, or for a fixed 30 ms when no callback is
 * expected. The cases cover how the ad chooses its claim, how failures map to result codes,
 * spreading a grant through the pool, joining a claim already under way, and use of the request
 * factory.
 */
#include <velotra/core/Ad/Reward/VLTRewardHandler.h>

#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Lib/Auth/MivoAuthLocalDataSource.h>
#include <velotra/platform/Services/KeyValueStore.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace velotra;
namespace vt = velotra::testing;

namespace {

class VLTRewardHandlerTest : public ::testing::Test {
protected:
    // Claims are made for a signed-in user with a token.
    void SetUp() override {
        // requestReward sends a claim only while a profile is set and a token is stored, so every
        // test needs both of these before it starts.
        VelotraInternal::sharedInstance()->authManager()->setUserProfile(
            std::make_shared<VLTUserProfile>(std::string("user-9")));
        store()->set(MivoAuthLocalDataSource::kTokenKey, std::string("tok-9"));
    }
    // Only the token is removed here. The profile stays set until the next SetUp replaces it,
    // which also undoes the switch to "user-10" in ALandingClaimCarriesTheProfileCurrentThen.
    void TearDown() override { store()->remove(MivoAuthLocalDataSource::kTokenKey); }

    static std::shared_ptr<platform::KeyValueStore> store() {
        return VelotraInternal::sharedInstance()->provider()->userDefaults();
    }

    // The id is always 31, so ads made separately are copies of one campaign. The click URL
    // supplies "campaign_id" and the other fields of the landing claim. The metadata points its
    // postback at this server, and its videoId is what reaches the body as "cpy_video_id".
    std::shared_ptr<VLTAd> ad(const char* type, double landing, double action, bool metadata = false) {
        auto a = std::make_shared<VLTAd>(
            Json{{"id", 31}, {"landing_reward", landing}, {"action_reward", action}, {"creative", {{"type", type}}}},
            "unit", platform::Clock::WallTime{});
        a->creative()->setEncodedClickUrl("https://campaign.velotra.example/click?device_id=d1&campaign_id=31");
        if (metadata)
            a->creative()->setVideoAdMetadata(std::make_shared<VLTVideoAdMetadata>(
                Json{{"postbackUrl", server.url("/postback")}, {"videoId", "v-31"}, {"session_id", "s-1"}}));
        return a;
    }

    // starts counts onStart calls. An empty result means onComplete was never called.
    struct Outcome {
        int starts = 0;
        std::optional<VLTRewardResult> result;
    };

    // A handler on the kit's reward requests, as the native ad interactor is given.
    static VLTRewardHandler kitHandler() {
        auto provider = VelotraInternal::sharedInstance()->provider();
        return VLTRewardHandler([provider] { return provider->rewardRequest(); }, provider->hostFacts());
    }

    // Requests the reward; waits for a result only when `expectResult`.
    Outcome run(const std::shared_ptr<VLTAd>& item, bool expectResult = true) {
        Outcome outcome;
        kitHandler().requestReward(
            item, [&] { ++outcome.starts; }, [&](VLTRewardResult r) { outcome.result = r; });
        if (expectResult) {
            EXPECT_TRUE(vt::pumpUntil([&] { return outcome.result.has_value(); }));
        } else {
            vt::pumpFor(std::chrono::milliseconds(30));
        }
        return outcome;
    }

    vt::LoopbackServer server;
    vt::ServiceEnvironment environment{server.baseUrl()};
};

}  // namespace

// Each row is an ad shape paired with its expected callback, onStart count and the path of the
// single request it sends. The rows run in order, so the first request the server records is the
// landing claim and the second is the first video postback.
TEST_F(VLTRewardHandlerTest, DecidesFromTheAdAlone) {
    server.on("POST", "/api/rewards").respondJson(200, Json::object());
    server.on("POST", "/postback").respondJson(200, Json{{"status", "ok"}});
    // Marked rewarded before any request, so the first row must answer without touching the
    // server.
    auto rewarded = ad("NATIVE", 5, 0);
    rewarded->setAsRewarded();

    const struct {
        const char* name;
        std::shared_ptr<VLTAd> item;
        std::optional<VLTRewardResult> result;  // nil: no callback at all
        int starts;
        const char* requestPath;                // nil: nothing sent
    } cases[] = {
        {"already rewarded", rewarded, VLTRewardResultAlreadyParticipated, 0, nullptr},
        {"landing reward", ad("NATIVE", 5, 0), VLTRewardResultSuccess, 1, "/api/rewards"},
        {"action reward only", ad("NATIVE", 0, 50), std::nullopt, 0, nullptr},
        {"no reward", ad("NATIVE", 0, 0), VLTRewardResultNoReward, 0, nullptr},
        {"video without action reward", ad("VIDEO", 5, 0, true), VLTRewardResultNoReward, 0, nullptr},
        {"video without metadata", ad("VIDEO", 0, 3), VLTRewardResultUnknownError, 0, nullptr},
        {"video postback", ad("VIDEO", 0, 3, true), VLTRewardResultSuccess, 1, "/postback"},
        {"vast postback", ad("VAST", 0, 3, true), VLTRewardResultSuccess, 1, "/postback"},
        {"unknown creative type", ad("BANNER", 5, 5), std::nullopt, 0, nullptr},
    };
    // The "video without action reward" row carries metadata with a postback URL but still sends
    // nothing, because an action reward of 0 is checked first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are counted per row, because the server keeps the requests of every earlier
        // row.
        const std::size_t before = server.requestCount();
        Outcome outcome = run(c.item, c.result.has_value());
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.starts, c.starts);
        if (c.requestPath) {
            ASSERT_EQ(server.requestCount(), before + 1);
            EXPECT_EQ(server.requests().back().path, c.requestPath);
            // A granted claim marks the ad itself, not only its pooled copies.
            EXPECT_TRUE(c.item->isRewarded());
        } else {
            EXPECT_EQ(server.requestCount(), before);
        }
    }

    // The landing claim carries the current profile's user id and the click URL's fields.
    auto claim = server.requests()[0];
    // The user id comes from the profile ("user-9"), not from the stored token ("tok-9").
    EXPECT_EQ(claim.param("unit_device_token"), "user-9");
    EXPECT_EQ(claim.param("campaign_id"), "31");
    // The postback carries the metadata's postback parameters alone.
    EXPECT_EQ(server.requests()[1].body, "cpy_video_id=v-31&session_id=s-1");
}

// The claim's code is passed through unchanged: 409 gives AlreadyParticipated, 500 gives
// ServerError and any other failure gives NetworkError. For a postback, both a reply whose status
// is not "ok" and an HTTP failure give NetworkError.
TEST_F(VLTRewardHandlerTest, FailedClaimsReportTheirCodeAndLeaveTheAdAsItWas) {
    const struct {
        const char* name;
        const char* type;
        int status;
        Json body;
        VLTRewardResult result;
    } cases[] = {
        {"409", "NATIVE", 409, Json::object(), VLTRewardResultAlreadyParticipated},
        {"500", "NATIVE", 500, Json::object(), VLTRewardResultServerError},
        {"502", "NATIVE", 502, Json::object(), VLTRewardResultNetworkError},
        {"postback not ok", "VIDEO", 200, Json{{"status", "duplicate"}}, VLTRewardResultNetworkError},
        {"postback failed", "VIDEO", 500, Json{{"status", "ok"}}, VLTRewardResultNetworkError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", "/api/rewards").respondJson(c.status, c.body);
        server.on("POST", "/postback").respondJson(c.status, c.body);
        auto item = std::string(c.type) == "NATIVE" ? ad("NATIVE", 5, 0) : ad("VIDEO", 0, 3, true);
        // The ad is pooled so that a failure is shown to leave it unmarked. This holds even for
        // 409, which reports AlreadyParticipated but grants nothing.
        VLTAdPool::registerAd(item);
        Outcome outcome = run(item);
        EXPECT_EQ(outcome.starts, 1);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_FALSE(item->isRewarded());
    }
}

// copy has the same id as first but no metadata. other has id 99.
TEST_F(VLTRewardHandlerTest, AGrantedRewardMarksEveryPooledCopy) {
    server.on("POST", "/postback").respondJson(200, Json{{"status", "ok"}});
    auto first = ad("VIDEO", 0, 3, true);
    auto copy = ad("VIDEO", 0, 3);
    auto other = std::make_shared<VLTAd>(Json{{"id", 99}, {"creative", {{"type", "VIDEO"}}}}, "unit",
                                         platform::Clock::WallTime{});
    for (const auto& a : {first, copy, other}) VLTAdPool::registerAd(a);

    EXPECT_EQ(run(first).result, VLTRewardResultSuccess);
    EXPECT_TRUE(first->isRewarded());
    EXPECT_TRUE(copy->isRewarded());
    // Spreading the grant also gives the copy the same metadata object as the claimed ad.
    EXPECT_EQ(copy->creative()->videoAdMetadata(), first->creative()->videoAdMetadata());
    EXPECT_FALSE(other->isRewarded());

    // The copy now answers 1 at once, without a request.
    const std::size_t before = server.requestCount();
    Outcome again;
    // onStart is null, which the handler checks for. The result is read without pumping, because
    // an ad already rewarded completes inside the call.
    kitHandler().requestReward(copy, nullptr, [&](VLTRewardResult r) { again.result = r; });
    EXPECT_EQ(again.result, VLTRewardResultAlreadyParticipated);
    EXPECT_EQ(server.requestCount(), before);
}

// Two objects with id 31 are requested back to back. Only one request goes out, and the second
// call waits for it. The waiter still gets its onStart. After a grant it completes with
// AlreadyParticipated and marks its own ad; after a failure it completes with the same code.
TEST_F(VLTRewardHandlerTest, ARewardAskedAgainWhileItsClaimIsInFlightIsClaimedOnce) {
    const struct {
        const char* name;
        const char* type;
        int status;
        VLTRewardResult first, second;
    } cases[] = {
        {"granted landing claim", "NATIVE", 200, VLTRewardResultSuccess, VLTRewardResultAlreadyParticipated},
        {"granted postback", "VIDEO", 200, VLTRewardResultSuccess, VLTRewardResultAlreadyParticipated},
        {"failed landing claim", "NATIVE", 500, VLTRewardResultServerError, VLTRewardResultServerError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", "/api/rewards").respondJson(c.status, Json::object());
        server.on("POST", "/postback").respondJson(c.status, Json{{"status", "ok"}});
        const bool native = std::string(c.type) == "NATIVE";
        auto item = native ? ad("NATIVE", 5, 0) : ad("VIDEO", 0, 3, true);
        // A second view of the same campaign: another object with the same id.
        auto copy = native ? ad("NATIVE", 5, 0) : ad("VIDEO", 0, 3, true);
        const std::size_t before = server.requestCount();
        Outcome first, second;
        kitHandler().requestReward(
            item, [&] { ++first.starts; }, [&](VLTRewardResult r) { first.result = r; });
        kitHandler().requestReward(
            copy, [&] { ++second.starts; }, [&](VLTRewardResult r) { second.result = r; });
        ASSERT_TRUE(vt::pumpUntil([&] { return first.result && second.result; }));

        EXPECT_EQ(server.requestCount(), before + 1);
        EXPECT_EQ(first.result, c.first);
        EXPECT_EQ(second.result, c.second);
        EXPECT_EQ(second.starts, 1);
        EXPECT_EQ(copy->isRewarded(), c.status == 200);

        // Once the claim has ended, a new request is a claim of its own.
        if (c.status != 200) {
            EXPECT_EQ(run(copy).result, c.first);
            EXPECT_EQ(server.requestCount(), before + 2);
        }
    }
}

namespace {

// A reward request that records the claims and answers them at once.
class FakeRewardRequest : public VLTRewardRequestProtocol {
public:
    // Records each landing claim as "reward clickUrl userId", with "-" for a missing value, and
    // succeeds inside the call. Each postback claim is recorded as its URL and fails at once with
    // ServerError.
    void requestReward(double reward, const std::optional<std::string>& clickUrl,
                       const std::optional<std::string>& userId, SuccessCallback onSuccess, FailureCallback) override {
        claims.push_back(std::to_string(static_cast<int>(reward)) + " " + clickUrl.value_or("-") + " " +
                         userId.value_or("-"));
        onSuccess();
    }
    void requestRewardForPostbackUrl(const std::string& postbackUrl, const Json&, SuccessCallback,
                                     FailureCallback onFailure) override {
        claims.push_back(postbackUrl);
        onFailure(VLTRewardResultServerError);
    }
    std::vector<std::string> claims;
};

}  // namespace

// A landing claim reads the profile when it starts, not when its handler was made.
TEST_F(VLTRewardHandlerTest, ALandingClaimCarriesTheProfileCurrentThen) {
    auto fake = std::make_shared<FakeRewardRequest>();
    // The handler is made while "user-9" is signed in, and the profile switches to "user-10"
    // before the request.
    VLTRewardHandler handler([fake]() -> std::shared_ptr<VLTRewardRequestProtocol> { return fake; },
                             VelotraInternal::hostFacts());
    VelotraInternal::sharedInstance()->authManager()->setUserProfile(
        std::make_shared<VLTUserProfile>(std::string("user-10")));
    handler.requestReward(ad("NATIVE", 5, 0), nullptr, nullptr);
    ASSERT_EQ(fake->claims.size(), 1u);
    // The click URL has no spaces, so the text after the last space is the user id.
    EXPECT_EQ(fake->claims[0].substr(fake->claims[0].rfind(' ') + 1), "user-10");
}

TEST_F(VLTRewardHandlerTest, ClaimsGoThroughTheGivenRequestFactory) {
    auto fake = std::make_shared<FakeRewardRequest>();
    int made = 0;
    VLTRewardHandler handler(
        [&]() -> std::shared_ptr<VLTRewardRequestProtocol> {
            ++made;
            return fake;
        },
        VelotraInternal::hostFacts());
    std::vector<VLTRewardResult> results;
    auto record = [&](VLTRewardResult r) { results.push_back(r); };
    handler.requestReward(ad("NATIVE", 5, 0), nullptr, record);
    handler.requestReward(ad("VIDEO", 0, 3, true), nullptr, record);
    // The factory is called once per claim: one landing claim plus one postback makes 2.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(fake->claims, (std::vector<std::string>{
                                "5 https://campaign.velotra.example/click?device_id=d1&campaign_id=31 user-9",
                                server.url("/postback")}));
    EXPECT_EQ(results, (std::vector<VLTRewardResult>{VLTRewardResultSuccess, VLTRewardResultServerError}));
    // Both claims went through the fake, so the server saw no request, and the fake's ServerError
    // reached onComplete unchanged.
    EXPECT_EQ(server.requestCount(), 0u);
}
