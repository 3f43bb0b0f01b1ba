/*
 * Tests the reward claim against a loopback server. A landing claim posts a signed form to
 * "rewards" under the request's base URL, and its outcome arrives later through one of two
 * callbacks. Failing claims map HTTP statuses to VLTRewardResult codes, and a postback succeeds
 * only on an exact {"status":"ok"} reply. The fixture fixes the wall clock at kNow before each
 * test so the hourly slot is known, gathers whichever callback fires into an Outcome, and pumps
 * the run loop until one does. Separate cases check wholeReward's clamping and how
 * VLTRewardParamsBuilder sets, removes and signs fields.
 */
#include <velotra/core/Ad/Reward/VLTRewardRequest.h>

#include <velotra/core/Ad/Reward/VLTRewardParamsBuilder.h>
#include <velotra/core/Ad/VLTRequestChecksum.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace velotra;
namespace vt = velotra::testing;

namespace {

// 2026-01-01T00:59:59Z: the slot is the start of that hour, 1767225600.
constexpr std::int64_t kNow = 1767229199;

// Records which callback fired: done marks that one did, succeeded tells which one, and result
// holds the failure code. It stays -1 on success, and -1 is none of the defined VLTRewardResult
// codes.
struct Outcome {
    bool done = false;
    bool succeeded = false;
    VLTRewardResult result = -1;
};

class VLTRewardRequestTest : public ::testing::Test {
protected:
    // Runs before each test and replaces the clock with a manual one pinned at kNow, so the slot
    // the request computes is fixed whenever the test runs.
    void SetUp() override {
        auto clock = vt::installManualClock();
        clock->setWallTime(platform::Clock::WallTime(std::chrono::seconds(kNow)));
    }

    // Builds a reward request on a VLTRequest whose base URL is the server's "/api", so a claim
    // posts to "/api/rewards". The failure test passes a 0.3-second timeout so that its unanswered
    // case ends quickly.
    std::shared_ptr<VLTRewardRequest> landingRequest(double timeout = VLTRewardRequest::kRewardTimeout) {
        return std::make_shared<VLTRewardRequest>(VLTRequest::requestWithBaseUrl(server.url("/api")), timeout);
    }

    Outcome claim(const std::shared_ptr<VLTRewardRequest>& request, double reward, std::optional<std::string> clickUrl) {
        Outcome outcome;
        // Both callbacks capture outcome by reference. That is valid only because the run loop is
        // pumped to completion before claim returns.
        request->requestReward(
            reward, clickUrl, std::string("user-42"),
            [&] { outcome = {true, true, -1}; },
            [&](VLTRewardResult result) { outcome = {true, false, result}; });
        EXPECT_FALSE(outcome.done);  // never inside the call
        // The expectation fails if neither callback ever runs while the loop is pumped.
        EXPECT_TRUE(vt::pumpUntil([&] { return outcome.done; }));
        return outcome;
    }

    Outcome postback(const Json& params) {
        Outcome outcome;
        // The request is a temporary built on a null VLTRequest and is destroyed when the call
        // returns. The postback still completes, and its callback arrives while the run loop is
        // pumped.
        VLTRewardRequest(nullptr).requestRewardForPostbackUrl(
            server.url("/video/postback"), params, [&] { outcome = {true, true, -1}; },
            [&](VLTRewardResult result) { outcome = {true, false, result}; });
        EXPECT_TRUE(vt::pumpUntil([&] { return outcome.done; }));
        return outcome;
    }

    // emplace keeps the first value of a repeated name, so a form field sent twice would show only
    // its first occurrence here.
    static std::map<std::string, std::string> formOf(const vt::RecordedRequest& request) {
        std::map<std::string, std::string> form;
        for (auto& [name, value] : request.formItems()) form.emplace(name, value);
        return form;
    }

    vt::LoopbackServer server;
};

}  // namespace

TEST_F(VLTRewardRequestTest, LandingClaimSendsTheSignedFormToRewards) {
    // The expected check value below is worked out for one checksum prefix, so the test skips in
    // builds that use another.
    if (VLTRequestChecksum::prefix() != "vlt") GTEST_SKIP() << "the expected checksum is worked out for prefix vlt";
    server.on("POST", "/api/rewards").respondJson(200, Json::object());
    // "campaign_id" twice: the first is sent and signed; no "campaign_is_media":
    // not sent, signed as the null marker; "check" of the click URL is not copied.
    const std::string clickUrl =
        "https://campaign.velotra.example/click?device_id=dev-1&app_id=app%201&unit_id=77"
        "&ifa=00000000-0000-0000-0000-000000000000&campaign_id=555&campaign_id=666&campaign_type=cpc"
        "&campaign_name=Spring%20sale&campaign_owner_id=9&check=zzz";

    // 12.7 goes out as "12": the amount is truncated toward zero before it is both sent and
    // signed.
    Outcome outcome = claim(landingRequest(), 12.7, clickUrl);
    EXPECT_TRUE(outcome.succeeded);

    ASSERT_EQ(server.requestCount(), 1u);
    auto form = formOf(server.requests()[0]);
    // kNow is 3599 seconds into its hour: 1767229199 - 3599 = 1767225600, the slot.
    EXPECT_EQ(form["slot"], "1767225600");
    EXPECT_EQ(form["type"], "imp");
    EXPECT_EQ(form["base_reward"], "0");
    EXPECT_EQ(form["reward"], "12");
    // The user id given to requestReward fills both token fields.
    EXPECT_EQ(form["unit_device_token"], "user-42");
    EXPECT_EQ(form["client_unit_device_token"], "user-42");
    EXPECT_EQ(form["device_id"], "dev-1");
    // Values are taken URL-decoded from the click URL: "app%201" arrives as "app 1".
    EXPECT_EQ(form["app_id"], "app 1");
    EXPECT_EQ(form["unit_id"], "77");
    EXPECT_EQ(form["ifa"], "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(form["campaign_id"], "555");
    EXPECT_EQ(form["campaign_type"], "cpc");
    EXPECT_EQ(form["campaign_name"], "Spring sale");
    EXPECT_EQ(form["campaign_owner_id"], "9");
    EXPECT_EQ(form.count("campaign_is_media"), 0u);
    // md5 of "vlt:dev-1:00000000-0000-0000-0000-000000000000:user-42:app 1:555:cpc:Spring sale:9:(null):1767225600:12:0"
    EXPECT_EQ(form["check"], "14010e4829c134a1893fed3736cc60e9");
    // The request layer's default parameters go along.
    EXPECT_EQ(form.count("sdk_version"), 1u);
}

TEST_F(VLTRewardRequestTest, LandingClaimFailuresMapToResultCodes) {
    // The handler reads each claim's reward field and answers with that number as the HTTP status.
    // A claim without the field would get 200.
    server.on("POST", "/api/rewards").handle([](const vt::RecordedRequest& request) {
        vt::ScriptedReply reply;
        reply.status = std::stoi(request.param("reward").value_or("200"));
        // 1 is not an HTTP status. It only marks the case where the server holds the request open
        // until the 0.3-second timeout ends it.
        if (reply.status == 1) reply.neverAnswer = true;
        reply.body = "{}";
        return reply;
    });
    // The reward amount picks the scripted status; 1 never answers.
    const struct {
        double reward;
        VLTRewardResult expected;
    } cases[] = {{409, VLTRewardResultAlreadyParticipated},
                 {500, VLTRewardResultServerError},
                 {502, VLTRewardResultNetworkError},
                 {404, VLTRewardResultNetworkError},
                 {1, VLTRewardResultNetworkError}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reward);
        // Each case uses a new request, so no state carries over between cases.
        Outcome outcome = claim(landingRequest(0.3), c.reward, std::nullopt);
        EXPECT_FALSE(outcome.succeeded);
        // Only 409 and 500 get their own codes here; 502, 404 and the timeout all report
        // VLTRewardResultNetworkError.
        EXPECT_EQ(outcome.result, c.expected);
    }
}

TEST_F(VLTRewardRequestTest, UnreachableServerIsANetworkError) {
    const std::string origin = server.baseUrl();
    // The base URL is read before stop(), so the request still targets the server's old address,
    // which no longer answers. The claim therefore fails with no HTTP reply at all.
    server.stop();
    auto request = std::make_shared<VLTRewardRequest>(VLTRequest::requestWithBaseUrl(origin + "/api"));
    Outcome outcome = claim(request, 5, std::nullopt);
    EXPECT_EQ(outcome.result, VLTRewardResultNetworkError);
}

// NaN gives 0, values beyond the 32-bit range saturate at its ends, and in-range values truncate
// toward zero, as -3.9 to -3 shows.
TEST_F(VLTRewardRequestTest, RewardAmountsAreClampedBeforeTruncation) {
    EXPECT_EQ(VLTRewardRequest::wholeReward(12.7), 12);
    EXPECT_EQ(VLTRewardRequest::wholeReward(-3.9), -3);
    EXPECT_EQ(VLTRewardRequest::wholeReward(std::nan("")), 0);
    EXPECT_EQ(VLTRewardRequest::wholeReward(1e12), 2147483647);
    // Written as -2147483647 - 1 so the value stays an int; -2147483648 would negate a literal too
    // large for int.
    EXPECT_EQ(VLTRewardRequest::wholeReward(-1e12), -2147483647 - 1);
    EXPECT_EQ(VLTRewardRequest::wholeReward(INFINITY), 2147483647);
}

TEST_F(VLTRewardRequestTest, PostbackSucceedsOnlyOnStatusOkExactly) {
    // Only a 200 reply whose body is an object with status exactly "ok" succeeds. Any other letter
    // case, a list, a bare string, an empty body, a 500, and text that is not JSON all fail.
    const struct {
        const char* body;
        int status;
        bool succeeds;
    } cases[] = {{R"({"status":"ok"})", 200, true},
                 {R"({"status":"OK"})", 200, false},
                 {R"({"status":"fail"})", 200, false},
                 {R"(["ok"])", 200, false},
                 {R"("ok")", 200, false},
                 {"", 200, false},
                 {R"({"status":"ok"})", 500, false},
                 {"not json", 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Each case replaces the route's canned reply before posting.
        server.on("POST", "/video/postback").respond(c.status, c.body);
        Outcome outcome = postback(Json{{"cpy_video_id", "v-1"}, {"session_id", "s 1"}});
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        if (!c.succeeds) {
            // Every failing shape reports VLTRewardResultNetworkError, even a 200 whose body
            // merely says something other than ok.
            EXPECT_EQ(outcome.result, VLTRewardResultNetworkError);
        }
    }
    // A plain form of the parameters alone: no default parameters, no kit headers.
    auto last = server.requests().back();
    // The space in "s 1" is form-encoded as %20.
    EXPECT_EQ(last.body, "cpy_video_id=v-1&session_id=s%201");
    EXPECT_EQ(last.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(last.header("Mivo-SDK-Agent"));
    EXPECT_FALSE(last.header("Time-Zone"));
}

TEST(VLTRewardParamsBuilderTest, SettersGivenNilRemoveTheirKeysAndBadClickUrlsChangeNothing) {
    VLTRewardParamsBuilder builder;
    builder.setUserId(std::string("u"));
    builder.setRewardType(std::string("imp"));
    builder.setClickUrl(std::string("https://x.example/c?device_id=d&ifa=i"));
    // An unparseable click URL leaves the fields of the previous one in place, as the next line
    // checks.
    builder.setClickUrl(std::string("not a url"));
    EXPECT_EQ(builder.params().value("device_id", ""), "d");
    // A valid click URL replaces all click fields: device_id from the first URL disappears because
    // this one lacks it.
    builder.setClickUrl(std::string("https://x.example/c?ifa=j"));
    EXPECT_FALSE(builder.params().contains("device_id"));
    EXPECT_EQ(builder.params().value("ifa", ""), "j");
    // Passing nullopt removes keys rather than storing empty values, and setUserId governs both
    // token keys.
    builder.setUserId(std::nullopt);
    builder.setRewardType(std::nullopt);
    EXPECT_FALSE(builder.params().contains("unit_device_token"));
    EXPECT_FALSE(builder.params().contains("client_unit_device_token"));
    EXPECT_FALSE(builder.params().contains("type"));

    // The checksum signs exactly the twelve fields: others do not change it.
    auto signedParams = builder.build();
    ASSERT_TRUE(signedParams.contains("check"));
    // Like builder after its removals, these builders carry ifa=j from the click URL plus one
    // extra field. Comparing their checks therefore shows whether that one field is signed.
    VLTRewardParamsBuilder other;
    other.setClickUrl(std::string("https://x.example/c?ifa=j&unit_id=5&app_id=a"));
    EXPECT_NE(other.build()["check"], signedParams["check"]);  // app_id is signed
    VLTRewardParamsBuilder same;
    same.setClickUrl(std::string("https://x.example/c?ifa=j&unit_id=5"));
    EXPECT_EQ(same.build()["check"], signedParams["check"]);  // unit_id is not
}
