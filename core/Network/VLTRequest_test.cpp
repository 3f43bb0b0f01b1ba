/*
 * Drives VLTRequest end to end against a loopback HTTP server, with a fake device installed and
 * the kit configured as app-1. Each call goes through the fixture's run helper. It wires the
 * success and failure callbacks into a shared Outcome, requires that neither fires during the call
 * itself, pumps the loop until one does and then checks that exactly one fired. The tests cover
 * how default parameters and headers merge with the caller's, when the bearer token and
 * accept-encoding are attached, how replies and failures map to error codes, the log format with
 * its redaction, and form encoding.
 */
#include <velotra/core/Network/VLTRequest.h>

#include <velotra/core/Ad/Tracker/VLTTrackerRequest.h>
#include <velotra/core/Network/VLTAuthTokenSource.h>
#include <velotra/core/Network/VLTParamsBuilder.h>
#include <velotra/core/Network/VLTRequestHooks.h>
#include <velotra/core/Utils/VLTDeviceInfo.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>


namespace velotra {
namespace {

using velotra::testing::LoopbackServer;
using velotra::testing::RecordedRequest;

// Makes `url`'s origin the one service origin of the kit, as the provider does
// for the addresses in use.
void trustOrigin(const std::string& url) {
    // The origin is computed once and captured by value, so the check accepts only that exact
    // normalised string. value() throws if the URL yields no origin.
    VLTSetServiceOriginCheck([origin = http::originOf(url).value()](const std::string& o) { return o == origin; });
}

// The result of one call: done is set by whichever callback fires, reply by success, error by
// failure.
struct Outcome {
    bool done = false;
    Json reply;
    std::optional<VLTError> error;
};

// A header supplier that returns a fixed list, used to see how supplier headers merge with the
// defaults.
class StaticHeaders : public VLTRequestHeaderDelegate {
public:
    explicit StaticHeaders(VLTHttpHeaders headers) : headers_(std::move(headers)) {}
    VLTHttpHeaders getHeader() override { return headers_; }

private:
    VLTHttpHeaders headers_;
};

class VLTRequestTest : public ::testing::Test {
protected:
    // Every test starts from the fake device's facts and app id app-1, which the header and
    // parameter expectations below rely on.
    void SetUp() override {
        velotra::testing::installFakeDevice();
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
    }

    // Starts a call through `start`, checks that nothing arrives inside it and
    // waits for the one outcome.
    template <class Start>
    Outcome run(Start start) {
        // Both are shared so the callbacks stay valid if one fires after run returns. The count
        // exposes a second delivery.
        auto outcome = std::make_shared<Outcome>();
        auto count = std::make_shared<int>(0);
        start(
            [outcome, count](const Json& reply) {
                ++*count;
                outcome->done = true;
                outcome->reply = reply;
            },
            [outcome, count](const VLTError& error) {
                ++*count;
                outcome->done = true;
                outcome->error = error;
            });
        // A callback fired inside start would mean synchronous delivery, and outcomes are required
        // to arrive later, from the loop.
        EXPECT_FALSE(outcome->done) << "outcome delivered inside the call";
        EXPECT_TRUE(velotra::testing::pumpUntil([&] { return outcome->done; }));
        // One more pump lets a stray second callback that is already queued run before the count
        // is checked.
        velotra::testing::pumpFor(std::chrono::milliseconds(0));
        EXPECT_EQ(*count, 1);
        return *outcome;
    }

    Outcome get(const std::shared_ptr<VLTRequest>& request, const std::string& path, const Json& params = nullptr,
                double timeout = VLTRequest::kDefaultTimeout) {
        // Capturing by reference holds because start runs the request call before run returns.
        return run([&](auto ok, auto fail) { request->get(path, params, timeout, ok, fail); });
    }

    Outcome post(const std::shared_ptr<VLTRequest>& request, const std::string& path, const Json& params,
                 bool isJson = false) {
        return run([&](auto ok, auto fail) { request->post(path, params, isJson, ok, fail); });
    }

    LoopbackServer server;
};

TEST_F(VLTRequestTest, GetCarriesDefaultParamsAndHeadersAndDropsNullsFromTheReply) {
    // Nulls are removed from objects at every depth, but a null element of an array stays, as the
    // expected reply shows.
    server.on("GET", "/api/v3/ads")
        .respondJson(200, Json::parse(R"({"a":1,"b":null,"c":{"d":null,"e":[{"f":null,"g":2},null]}})"));
    auto request = VLTRequest::requestWithBaseUrl(server.url("/api/v3"));
    // app_id and user_agent collide with default keys, and the caller's values must win.
    auto outcome = get(request, "ads", Json{{"page", 2}, {"app_id", "mine"}, {"user_agent", "agent"}});
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    EXPECT_EQ(outcome.reply, Json::parse(R"({"a":1,"c":{"e":[{"g":2},null]}})"));

    auto recorded = server.requests().at(0);
    EXPECT_EQ(recorded.param("page"), "2");
    EXPECT_EQ(recorded.param("app_id"), "mine");  // a caller's key replaces the default
    EXPECT_EQ(recorded.param("user_agent"), "agent");
    // sdk_version, timezone and device_name are defaults added from the kit and the fake device
    // installed in SetUp.
    EXPECT_EQ(recorded.param("sdk_version"), "30104");
    EXPECT_EQ(recorded.param("timezone"), "Asia/Seoul");
    EXPECT_EQ(recorded.param("device_name"), "iPhone14,5");
    EXPECT_TRUE(recorded.body.empty());

    EXPECT_EQ(recorded.header("User-Agent"), VLTDeviceInfo::userAgent());
    EXPECT_EQ(recorded.header("Mivo-SDK-Agent"), VLTDeviceInfo::userAgent());
    EXPECT_EQ(recorded.header("Mivo-App-ID"), "app-1");
    EXPECT_EQ(recorded.header("Time-Zone"), "Asia/Seoul");
    EXPECT_EQ(recorded.header("Content-Type"), "application/x-www-form-urlencoded");
    // This test sets no token source and trusts no origin, so neither Authorization nor
    // accept-encoding is sent.
    EXPECT_FALSE(recorded.header("Authorization"));  // no token stored
    EXPECT_FALSE(recorded.header("accept-encoding"));
}

// A query or form is encoded without building the merged parameters: it must
// be the text the merged object encodes to, for any caller's keys (before,
// among, after and equal to the defaults'), and follow the facts and the
// app id as they change.
TEST_F(VLTRequestTest, EncodedDefaultsMatchTheMergedParametersAndFollowChanges) {
    server.on("GET", "/q").respondJson(200, Json::object());
    server.on("POST", "/f").respondJson(200, Json::object());
    auto request = VLTRequest::requestWithBaseUrl(server.url(""));
    // The expected text is built the slow way: the caller's params are merged into a fresh builder
    // of defaults, and the merged object is form-encoded.
    const auto expected = [](const Json& params) {
        VLTParamsBuilder builder;
        builder.merge(params);
        return VLTRequest::formEncode(std::move(builder).build());
    };
    // The cases are null and empty params, keys that sort before and after every default, keys
    // placed right after network_type, keys equal to defaults (including null and boolean values),
    // and nested values with characters that need escaping.
    const Json cases[] = {
        nullptr,
        Json::object(),
        Json{{"AAA", 1}, {"zzz", "last"}},
        Json{{"page_size", 20}, {"unit_id", "unit-1"}},  // the first right after the network type
        Json{{"app_id", "mine"}, {"network_type", "5G"}, {"resolution", nullptr}, {"mccMnc", true}},
        Json{{"device_name", {{"a", 1}, {"b", Json::array({1, "x y"})}}}, {"m", "a&b=c"}, {"\xc3\xa9", "\xc3\xa9"}},
    };
    // The returned handle gives access to the fake device, so its time zone can change between
    // rounds.
    auto device = velotra::testing::installFakeDevice();
    std::size_t sent = 0;
    // Round 0 uses the first facts, round 1 a changed time zone and round 2 a new app id. Encoded
    // defaults that did not follow a change would stop matching the merged text.
    for (int round = 0; round < 3; ++round) {
        if (round == 1) device.device->setTimeZoneName("Europe/Paris");
        if (round == 2) Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-2"));
        for (const auto& params : cases) {
            SCOPED_TRACE(params.dump() + " round " + std::to_string(round));
            ASSERT_FALSE(get(request, "q", params).error);
            ASSERT_FALSE(post(request, "f", params).error);
            const auto recorded = server.requests();
            // Each case sends exactly one GET and one POST, so counting from sent pairs each
            // recording with its case.
            ASSERT_EQ(recorded.size(), sent + 2);
            EXPECT_EQ(recorded[sent].query, expected(params));
            EXPECT_EQ(recorded[sent + 1].body, expected(params));
            sent += 2;
        }
    }
    // The last recording comes from round 2, so it must carry both changes.
    const auto last = server.requests().back();
    EXPECT_EQ(last.param("timezone"), "Europe/Paris");
    EXPECT_EQ(last.param("app_id"), "app-2");
}

TEST_F(VLTRequestTest, PostSendsFormOrJsonBodies) {
    server.on("POST", "/api/form").respondJson(200, Json::object());
    server.on("POST", "/api/json").respondJson(200, Json::object());
    auto request = VLTRequest::requestWithBaseUrl(server.url("/api"));
    // The name value holds characters that form encoding must escape, and it must come back intact
    // when the server decodes it.
    const Json params{{"name", "a b&c=d"}, {"n", 3}};
    ASSERT_FALSE(post(request, "form", params).error);
    ASSERT_FALSE(post(request, "json", params, true).error);

    auto form = server.requests().at(0);
    EXPECT_EQ(form.header("Content-Type"), "application/x-www-form-urlencoded");
    // A form POST puts everything in the body and nothing in the query.
    EXPECT_TRUE(form.query.empty());
    EXPECT_EQ(form.param("name"), "a b&c=d");
    EXPECT_EQ(form.param("n"), "3");
    EXPECT_EQ(form.param("sdk_version"), "30104");

    auto json = server.requests().at(1);
    EXPECT_EQ(json.header("Content-Type"), "application/json");
    auto body = Json::parse(json.body);
    EXPECT_EQ(body["name"], "a b&c=d");
    EXPECT_EQ(body["n"], 3);
    // The JSON body carries the default parameters too, here the configured app id.
    EXPECT_EQ(body["app_id"], "app-1");
}

TEST_F(VLTRequestTest, WithoutDefaultParamsNilParamsSendNothing) {
    server.on("GET", "/x").respondJson(200, Json::object());
    server.on("POST", "/x").respondJson(200, Json::object());
    auto request = VLTRequest::requestWithoutBaseUrl();
    // This turns off default parameters only. With null params, neither the GET nor either kind of
    // POST sends a query or a body.
    request->setIgnoreDefaultParams(true);
    ASSERT_FALSE(get(request, server.url("/x")).error);
    ASSERT_FALSE(post(request, server.url("/x"), nullptr).error);
    ASSERT_FALSE(post(request, server.url("/x"), nullptr, true).error);
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 3u);
    for (const auto& r : recorded) {
        EXPECT_TRUE(r.query.empty()) << r.method;
        EXPECT_TRUE(r.body.empty()) << r.method;
    }
    // Headers stay: only the parameters are left out.
    EXPECT_EQ(recorded[0].header("Mivo-App-ID"), "app-1");
}

TEST_F(VLTRequestTest, SuppliersMergeInOrderAndDefaultsWin) {
    server.on("GET", "/h").respondJson(200, Json::object());
    auto request = VLTRequest::requestWithoutBaseUrl();
    auto first = std::make_shared<StaticHeaders>(
        VLTHttpHeaders{{"user-agent", "mine"}, {"X-A", "1"}, {"Content-Type", "text/plain"}});
    auto second = std::make_shared<StaticHeaders>(VLTHttpHeaders{{"x-a", "2"}, {"x-api-key", "key"}});
    // first is added twice, and the size check below expects two entries, so a repeated supplier
    // is not added again.
    request->addHeaderDelegate(first);
    request->addHeaderDelegate(second);
    request->addHeaderDelegate(first);
    EXPECT_EQ(request->headerDelegates().size(), 2u);
    ASSERT_FALSE(get(request, server.url("/h")).error);
    auto recorded = server.requests().at(0);
    // Supplier header names match without regard to case. The default User-Agent wins over first's
    // user-agent, and second's x-a replaces first's X-A because second comes later.
    EXPECT_EQ(recorded.header("User-Agent"), VLTDeviceInfo::userAgent());
    EXPECT_EQ(recorded.header("X-A"), "2");
    EXPECT_EQ(recorded.header("Content-Type"), "text/plain");  // a supplier replaces the content type
    EXPECT_EQ(recorded.header("x-api-key"), "key");
}

TEST_F(VLTRequestTest, TokenGoesOnlyToTheKitsOwnServiceOrigins) {
    LoopbackServer foreign;
    foreign.on("GET", "/track").respondJson(200, Json::object());
    server.on("GET", "/api/v3/ads").respondJson(200, Json::object());
    server.on("GET", "/api/v3/jump").redirect(302, foreign.url("/track"));
    // Only the main server's origin is trusted, so the token may go only there.
    trustOrigin(server.baseUrl());
    VLTSetAuthTokenSource([] { return std::optional<std::string>("secret-token"); });

    auto own = VLTRequest::requestWithBaseUrl(server.url("/api/v3"));
    ASSERT_FALSE(get(own, "ads").error);
    auto recorded = server.requests().at(0);
    EXPECT_EQ(recorded.header("Authorization"), "Bearer secret-token");
    // accept-encoding identity travels with the token to the trusted origin.
    EXPECT_EQ(recorded.header("accept-encoding"), "identity");

    // A request with no base URL, sent straight to the untrusted foreign server.
    auto elsewhere = VLTRequest::requestWithoutBaseUrl();
    ASSERT_FALSE(get(elsewhere, foreign.url("/track")).error);
    // A redirect from the kit's server to another origin does not carry it either.
    ASSERT_FALSE(get(own, "jump").error);
    auto received = foreign.requests();
    // Two requests reached foreign: the direct call and the followed redirect. Neither has
    // Authorization. The direct call still has the app id header, which does not depend on the
    // origin.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_FALSE(received[0].header("Authorization"));
    EXPECT_FALSE(received[0].header("accept-encoding"));
    EXPECT_EQ(received[0].header("Mivo-App-ID"), "app-1");
    EXPECT_FALSE(received[1].header("Authorization"));
}

TEST_F(VLTRequestTest, DefaultHeadersFollowEverySignInTokenAppIdAndDeviceChange) {
    // The default headers are kept from one call to the next while what they
    // are made of stays the same: each change shows in the very next call,
    // and a call elsewhere never takes the kit's origin's set.
    LoopbackServer foreign;
    foreign.on("GET", "/track").respondJson(200, Json::object());
    server.on("GET", "/api/v3/ads").respondJson(200, Json::object());
    trustOrigin(server.baseUrl());
    auto device = velotra::testing::installFakeDevice();
    // The token lives in a shared optional that steps change, so the source answers the current
    // value on each call.
    auto token = std::make_shared<std::optional<std::string>>();
    VLTSetAuthTokenSource([token] { return *token; });
    auto own = VLTRequest::requestWithBaseUrl(server.url("/api/v3"));
    auto elsewhere = VLTRequest::requestWithoutBaseUrl();
    struct Step {
        const char* what;
        std::function<void()> change;
        bool foreign;
        std::optional<std::string> authorization;
        std::string appId;
        std::string timeZone;
    };
    // Steps alternate changes with calls that change nothing. Each change must show in the next
    // request, and the steps to foreign must never get the trusted origin's token.
    const Step steps[] = {
        {"signed out", [] {}, false, std::nullopt, "app-1", "Asia/Seoul"},
        {"sign-in", [&] { *token = "t1"; }, false, "Bearer t1", "app-1", "Asia/Seoul"},
        {"same token", [] {}, false, "Bearer t1", "app-1", "Asia/Seoul"},
        {"elsewhere", [] {}, true, std::nullopt, "app-1", "Asia/Seoul"},
        {"new token", [&] { *token = "t2"; }, false, "Bearer t2", "app-1", "Asia/Seoul"},
        {"app id", [] { Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-2")); }, false, "Bearer t2",
         "app-2", "Asia/Seoul"},
        {"time zone", [&] { device.device->setTimeZoneName("Europe/Paris"); }, false, "Bearer t2", "app-2",
         "Europe/Paris"},
        {"elsewhere after", [] {}, true, std::nullopt, "app-2", "Europe/Paris"},
        {"sign-out", [&] { token->reset(); }, false, std::nullopt, "app-2", "Europe/Paris"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Foreign steps call the untrusted server through elsewhere, and the others call own's ads
        // path.
        ASSERT_FALSE(step.foreign ? get(elsewhere, foreign.url("/track")).error : get(own, "ads").error);
        const auto recorded = (step.foreign ? foreign : server).requests().back();
        EXPECT_EQ(recorded.header("Authorization"), step.authorization);
        EXPECT_EQ(recorded.header("Mivo-App-ID"), step.appId);
        EXPECT_EQ(recorded.header("Time-Zone"), step.timeZone);
        EXPECT_EQ(recorded.header("User-Agent"), VLTDeviceInfo::userAgent());
    }
}

TEST_F(VLTRequestTest, TheKitsCallsAreNotHeldBehindTrackersOnTheirOrigin) {
    // Trackers on a host that never answers used to be in flight all at once
    // and the kit's next call waited behind them.
    LoopbackServer busy(16);
    // Tracker requests to /track never get an answer, so they stay in flight on busy's origin.
    busy.on("GET", "/track").neverAnswer();
    busy.on("GET", "/api/v3/ads").respondJson(200, Json::object());
    auto trackers = VLTTrackerRequest::request();
    // 24 trackers are started and left hanging, and the kit's own call to the same origin must
    // still finish.
    for (int i = 0; i < 24; ++i) trackers->get(busy.url("/track?n=" + std::to_string(i)));
    auto outcome = get(VLTRequest::requestWithBaseUrl(busy.url("/api/v3")), "ads");
    EXPECT_FALSE(outcome.error) << outcome.error->description();
}

TEST_F(VLTRequestTest, RepliesAndFailuresMapToOutcomes) {
    // A server made and destroyed at once leaves a port with nothing listening, for the
    // refused-connection case.
    int closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        const char* method;
        int status;
        std::string body;
        std::optional<Json> reply;  // success with this reply, else failure with `code`
        std::int32_t code;
    };
    // A bare JSON value succeeds for POST but fails for GET. An empty body succeeds with null.
    // Bodies that are not JSON, not UTF-8, nested too deeply or over kMaxResponseBytes fail as
    // unknown. 404 maps to invalid request and 503 to server error.
    const Case cases[] = {
        {"POST bare value", "POST", 200, "true", Json(true), 0},
        {"GET bare value", "GET", 200, "true", std::nullopt, VLTErrorCodeUnknown},
        {"empty body", "GET", 200, "", Json(nullptr), 0},
        {"array", "GET", 200, "[1,null]", Json::parse("[1,null]"), 0},
        {"not JSON", "GET", 200, "<html>", std::nullopt, VLTErrorCodeUnknown},
        {"not UTF-8", "GET", 200, "[\"\xff\xfe\"]", std::nullopt, VLTErrorCodeUnknown},
        {"nested too deeply", "GET", 200, std::string(100000, '['), std::nullopt, VLTErrorCodeUnknown},
        {"404", "GET", 404, R"({"error":"x"})", std::nullopt, VLTErrorCodeInvalidRequest},
        {"503", "POST", 503, "", std::nullopt, VLTErrorCodeServerError},
        {"oversize", "GET", 200, std::string(VLTHttpClient::kMaxResponseBytes + 1, ' '), std::nullopt,
         VLTErrorCodeUnknown},
    };
    auto request = VLTRequest::requestWithBaseUrl(server.baseUrl());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is registered again for each case, and the newest response is expected to
        // be served.
        server.on(c.method, "/case").respond(c.status, c.body);
        auto outcome = std::string(c.method) == "GET" ? get(request, "case") : post(request, "case", nullptr);
        if (c.reply) {
            ASSERT_FALSE(outcome.error) << outcome.error->description();
            EXPECT_EQ(outcome.reply, *c.reply);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code(), c.code) << outcome.error->description();
            // Even a parse failure on a 200 reply keeps that status, and each failure carries the
            // raw underlying error.
            EXPECT_EQ(outcome.error->httpStatusCode(), c.status);
            EXPECT_TRUE(outcome.error->rawError());
        }
    }

    server.on("GET", "/slow").neverAnswer();
    // A 0.2 second timeout against a route that never answers maps to the timeout code.
    auto timedOut = get(request, "slow", nullptr, 0.2);
    ASSERT_TRUE(timedOut.error);
    EXPECT_EQ(timedOut.error->code(), VLTErrorCodeTimeout);

    auto refused = get(VLTRequest::requestWithBaseUrl("http://127.0.0.1:" + std::to_string(closedPort)), "x");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), VLTErrorCodeUnknown);
    // A refused connection has no HTTP status, so the code is unknown and the status is 0.
    EXPECT_EQ(refused.error->httpStatusCode(), 0);

    // An empty string, text that is no URL and a file URL are all refused with the unknown code.
    for (const char* bad : {"", "not a url", "file:///etc/passwd"}) {
        auto outcome = get(VLTRequest::requestWithoutBaseUrl(), bad);
        ASSERT_TRUE(outcome.error) << bad;
        EXPECT_EQ(outcome.error->code(), VLTErrorCodeUnknown);
    }

    // Params that are an array fail the call with the unknown code instead of being encoded.
    auto wrongParams = run([&](auto ok, auto fail) { request->get("case", Json::array({1}), ok, fail); });
    ASSERT_TRUE(wrongParams.error);
    EXPECT_EQ(wrongParams.error->code(), VLTErrorCodeUnknown);
}

TEST_F(VLTRequestTest, LogLinesFollowTheirFormatAndHideSecrets) {
    // The token goes to the trusted origin, a supplier adds an API key, and both params and reply
    // hold secret keys. The log must keep the key names but replace their values with <redacted>.
    trustOrigin(server.baseUrl());
    VLTSetAuthTokenSource([] { return std::optional<std::string>("secret-token"); });
    VLTSetLoggingEnabled(true);
    velotra::testing::LogCapture log;
    server.on("POST", "/v1/login").respondJson(200, Json{{"token", "reply-token"}, {"session_key", "sk"}, {"event_api_key", "ek-1"}, {"ok", true}});
    auto request = VLTRequest::requestWithBaseUrl(server.url("/v1"));
    request->addHeaderDelegate(std::make_shared<StaticHeaders>(VLTHttpHeaders{{"x-api-key", "api-key-1"}}));
    request->setIgnoreDefaultParams(true);
    ASSERT_FALSE(post(request, "login", Json{{"token", "t1"}, {"nested", {{"session_key", "s1"}}}, {"n", 1}}).error);
    auto missing = get(request, "missing");
    ASSERT_TRUE(missing.error);

    auto lines = log.lines();
    // Two calls log two lines each: a request line, then a success or failure line.
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    // The request line shows the path relative to the base URL, not the full URL.
    EXPECT_EQ(lines[0].rfind("[Velotra] Requesting POST /login with headers {", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(R"("Authorization":"<redacted>")"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(R"("x-api-key":"<redacted>")"), std::string::npos) << lines[0];
    // Params are logged with keys in order. token and the nested session_key are redacted at any
    // depth, while n stays.
    EXPECT_NE(lines[0].find(R"(, params {"n":1,"nested":{"session_key":"<redacted>"},"token":"<redacted>"})"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], R"([Velotra] POST succeeded. /login {"event_api_key":"<redacted>","ok":true,"session_key":"<redacted>","token":"<redacted>"})");
    EXPECT_EQ(lines[2].rfind("[Velotra] Requesting GET /missing with headers {", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(", params {}"), std::string::npos) << lines[2];
    // The failure line gives the error's domain, code and description after the path.
    EXPECT_EQ(lines[3], "[Velotra] GET failed. /missing VelotraURLErrorDomain (-1011): request failed with HTTP status 404");
    for (const auto& line : lines) {
        // The raw secret values must appear nowhere. sk is searched with its quotes so only the
        // value itself matches, not the same letters inside other words.
        for (const char* secret : {"secret-token", "api-key-1", "t1", "s1", "reply-token", "\"sk\"", "ek-1"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
        }
    }
}

TEST_F(VLTRequestTest, LoggedUrlsAndRepliesStayReadable) {
    VLTSetLoggingEnabled(true);
    velotra::testing::LogCapture log;
    Json big = Json::object();
    // 2000 keys make a reply long enough that its log line must be cut.
    for (int i = 0; i < 2000; ++i) big["k" + std::to_string(i)] = "value";
    const std::size_t bigLength = http::jsonText(big).size();
    server.on("GET", "/big").respondJson(200, big);
    auto whole = VLTRequest::requestWithoutBaseUrl();
    whole->setIgnoreDefaultParams(true);
    // A server-given URL with a line break in it (refused by the client).
    const std::string forged = server.url("/big") + "?a=1\r\n[Velotra] Requesting GET /forged";
    // The client refuses the URL, yet both a request line and a failure line are logged for it.
    EXPECT_TRUE(get(whole, forged).error);
    ASSERT_FALSE(get(whole, server.url("/big")).error);

    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    // In the log, CR and LF appear as backslash escapes, so the forged text stays on the same
    // line.
    const std::string shown = server.url("/big") + "?a=1\\r\\n[Velotra] Requesting GET /forged";
    EXPECT_EQ(lines[0].rfind("[Velotra] Requesting GET " + shown + " with headers {", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("[Velotra] GET failed. " + shown + " ", 0), 0u) << lines[1];
    // An absolute URL without a leading slash; a long reply cut with its length.
    EXPECT_EQ(lines[3].rfind("[Velotra] GET succeeded. " + server.url("/big") + " {\"k0\":\"value\"", 0), 0u)
        << lines[3].substr(0, 200);
    // The cut line stays under 4200 characters and ends with a note of the full reply length.
    EXPECT_LT(lines[3].size(), 4200u);
    EXPECT_NE(lines[3].find("... (cut; " + std::to_string(bigLength) + " characters in all)"), std::string::npos)
        << lines[3].substr(lines[3].size() - 100);
}

// Form encoding sorts keys and percent-encodes all but unreserved characters. It writes true,
// false and null as true, false and empty, and keeps 64-bit extremes exact. Nested objects become
// bracketed keys and arrays empty brackets. Empty containers are dropped, and null params encode
// to an empty string.
TEST(VLTRequestForm, EncodesNestedValuesDeterministically) {
    struct Case {
        Json params;
        const char* form;
    };
    const Case cases[] = {
        {Json{{"b", 1}, {"a", "x y"}}, "a=x%20y&b=1"},
        {Json{{"q", "&=+/?#%é"}}, "q=%26%3D%2B%2F%3F%23%25%C3%A9"},
        {Json{{"k", "-._~AZaz09"}}, "k=-._~AZaz09"},
        {Json{{"f", true}, {"g", false}, {"n", nullptr}, {"d", 2.5}}, "d=2.5&f=true&g=false&n="},
        {Json{{"i", -42}, {"z", 0}, {"u", std::numeric_limits<std::uint64_t>::max()},
              {"m", std::numeric_limits<std::int64_t>::min()}},
         "i=-42&m=-9223372036854775808&u=18446744073709551615&z=0"},
        {Json{{"o", {{"y", 1}, {"x", {{"z", "w"}}}}}}, "o%5Bx%5D%5Bz%5D=w&o%5By%5D=1"},
        {Json{{"l", {1, "two", {{"k", 3}}}}}, "l%5B%5D=1&l%5B%5D=two&l%5B%5D%5Bk%5D=3"},
        {Json{{"e", Json::object()}, {"a", Json::array()}}, ""},
        {Json(nullptr), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(VLTRequest::formEncode(c.params), c.form) << c.params.dump();
}

}  // namespace
}  // namespace velotra
