/*
 * Drives the shared HTTP client against local loopback servers. Each test scripts routes on a
 * LoopbackServer, sends through VLTHttpClient::shared(), and pumps the main queue until the
 * completion runs. It then checks both the response handed back and what the server recorded.
 * sendAndWait insists that the outcome arrives only after send() has returned, and only once. The
 * cases cover bodies, connection reuse, header cleaning, redirect origin rules, the error code for
 * each kind of failure, JSON reply parsing, and reset dropping calls in flight.
 */
#include <velotra/core/Network/VLTHttpClient.h>

#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

namespace velotra {
namespace {

namespace url_error = platform::url_error;
namespace error_key = platform::error_key;
using testing::LoopbackServer;

// The completion captures `returned` by reference and flips only after send() returns, so an
// outcome delivered synchronously inside send() fails the first check. A second delivery finds
// `result` already filled and fails the second check. The outcome only lands once the main queue
// is pumped, which is why `result` is still empty right after send().
VLTHttpResponse sendAndWait(VLTHttpRequest request) {
    auto result = std::make_shared<std::optional<VLTHttpResponse>>();
    bool returned = false;
    VLTHttpClient::shared().send(std::move(request), [result, &returned](VLTHttpResponse response) {
        EXPECT_TRUE(returned) << "completion ran inside send()";
        EXPECT_FALSE(result->has_value()) << "more than one outcome";
        *result = std::move(response);
    });
    returned = true;
    EXPECT_FALSE(result->has_value());
    // pumpUntil runs queued main-queue work until the completion has stored a response. If it
    // never does, the expectation fails instead of blocking forever.
    EXPECT_TRUE(velotra::testing::pumpUntil([&] { return result->has_value(); }));
    // One more zero-length pump runs anything already queued behind the first outcome, so a
    // duplicate delivery would still trip the "more than one outcome" check.
    velotra::testing::pumpFor(std::chrono::milliseconds(0));
    // If no outcome came, an empty response is returned so the caller fails on its own assertions
    // rather than reading an empty optional.
    return result->value_or(VLTHttpResponse{});
}

// Builds a request with only the URL and timeout set; the method is left at its default, which the
// first test records as GET. The timeout defaults to 5 seconds.
VLTHttpRequest get(std::string url, double timeout = 5.0) {
    VLTHttpRequest request;
    request.url = std::move(url);
    request.timeoutSeconds = timeout;
    return request;
}

TEST(VLTHttpClient, GetDeliversStatusHeadersAndBodyOnTheMainQueue) {
    LoopbackServer server;
    // The query "x=1" rides in the URL and the server records it apart from the path. The reply
    // header is looked up below as "x-reply", so headerValue must match names case-insensitively.
    server.on("GET", "/hello").respond(200, R"({"a":1})").header("X-Reply", "yes");
    auto request = get(server.url("/hello?x=1"));
    request.headers = {{"X-First", "1"}};
    auto response = sendAndWait(request);
    ASSERT_TRUE(response.ok()) << response.error->description();
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, R"({"a":1})");
    EXPECT_EQ(http::headerValue(response.headers, "x-reply"), "yes");
    ASSERT_EQ(server.requestCount(), 1u);
    auto recorded = server.requests()[0];
    EXPECT_EQ(recorded.method, "GET");
    EXPECT_EQ(recorded.query, "x=1");
    EXPECT_EQ(recorded.header("X-First"), "1");
    // A plain GET must carry no Expect header.
    EXPECT_FALSE(recorded.header("Expect"));
}

TEST(VLTHttpClient, PostAndOtherMethodsSendTheirBody) {
    LoopbackServer server;
    server.on("POST", "/p").respond(201, "{}");
    server.on("PUT", "/p").respond(200, "{}");
    // The same form body is sent once with POST and once with PUT; the server records them in that
    // order, so index 0 is POST and index 1 is PUT.
    for (std::string method : {"POST", "PUT"}) {
        VLTHttpRequest request = get(server.url("/p"));
        request.method = method;
        request.body = "a=1&b=2";
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        auto response = sendAndWait(request);
        EXPECT_TRUE(response.ok()) << method;
    }
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].body, "a=1&b=2");
    EXPECT_EQ(recorded[1].method, "PUT");
    EXPECT_EQ(recorded[1].body, "a=1&b=2");
}

TEST(VLTHttpClient, SequentialCallsToOneServerShareOneConnection) {
    LoopbackServer server;
    server.on("GET", "/r").respond(200, "{}");
    // Each call is awaited before the next starts, so all eight requests fit through one
    // kept-alive connection and the server counts a single connection.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(sendAndWait(get(server.url("/r"))).ok());
    EXPECT_EQ(server.requestCount(), 8u);
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(VLTHttpClient, ABurstOfCallsFindsItsConnectionsAgain) {
    // More calls in flight than a fixed cache of 16 would keep: the second
    // burst must not open new connections.
    constexpr int kInFlight = 40;
    LoopbackServer server(kInFlight + 4);
    // The 20 ms delay keeps all 40 calls of a round in flight together. `done` is counted up by
    // completions as the main queue is pumped.
    server.on("GET", "/slow").delay(std::chrono::milliseconds(20));
    for (int round = 0; round < 2; ++round) {
        int done = 0;
        for (int i = 0; i < kInFlight; ++i) VLTHttpClient::shared().send(get(server.url("/slow")), [&](VLTHttpResponse r) {
            EXPECT_TRUE(r.ok()) << (r.error ? r.error->description() : "");
            ++done;
        });
        ASSERT_TRUE(velotra::testing::pumpUntil([&] { return done == kInFlight; }));
    }
    EXPECT_EQ(server.requestCount(), 2u * kInFlight);
    // Two rounds of 40 make 80 requests. At most 40 connections means the second round reused the
    // first round's connections instead of opening new ones.
    EXPECT_LE(server.connectionCount(), static_cast<std::size_t>(kInFlight));
}

TEST(VLTHttpClient, CallsStartedAnyTimeAfterADeliveryAreTakenUp) {
    // After a delivery the worker waits a moment for the next call before it
    // sleeps: calls made at once, within that moment, as it ends and after
    // it, from the main thread and from another one, must all be taken up.
    LoopbackServer server;
    server.on("GET", "/r").respond(200, "{}");
    // Gaps of 0, 30, 90, 110 and 400 microseconds between one delivery and the next call.
    const std::chrono::microseconds gaps[] = {std::chrono::microseconds(0), std::chrono::microseconds(30),
                                              std::chrono::microseconds(90), std::chrono::microseconds(110),
                                              std::chrono::microseconds(400)};
    // Spins on steady_clock rather than sleeping, because a sleep this short could overshoot the
    // microsecond gap.
    const auto waitFor = [](std::chrono::microseconds gap) {
        const auto until = std::chrono::steady_clock::now() + gap;
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    for (int round = 0; round < 4; ++round) {
        for (auto gap : gaps) {
            SCOPED_TRACE(std::to_string(gap.count()) + " us, round " + std::to_string(round));
            bool done = false;
            auto request = get(server.url("/r"));
            auto deliver = [&done](VLTHttpResponse r) {
                EXPECT_TRUE(r.ok());
                done = true;
            };
            // Even rounds send from the main thread and odd rounds from a second thread, so over 4
            // rounds each gap is tried twice from each side.
            if (round % 2 == 0) {
                waitFor(gap);
                VLTHttpClient::shared().send(std::move(request), deliver);
            } else {
                // The thread takes `request` and `deliver` by reference. It is joined before the
                // loop body ends, so both are still alive while it runs.
                std::thread([&] {
                    waitFor(gap);
                    VLTHttpClient::shared().send(std::move(request), deliver);
                }).join();
            }
            ASSERT_TRUE(velotra::testing::pumpUntil([&] { return done; }, std::chrono::seconds(10)));
        }
    }
    // 4 rounds times 5 gaps gives 20 requests, each of which must have reached the server.
    EXPECT_EQ(server.requestCount(), 4u * std::size(gaps));
}

TEST(VLTHttpClient, EachCallIsAFreshSession) {
    LoopbackServer server;
    server.on("GET", "/login").respond(200, "{}").header("Set-Cookie", "session=secret; Path=/");
    server.on("GET", "/next").respond(200, "{}");
    ASSERT_TRUE(sendAndWait(get(server.url("/login"))).ok());
    ASSERT_TRUE(sendAndWait(get(server.url("/next"))).ok());
    // The cookie set by "/login" must not come back on "/next", so no cookie store is carried
    // between calls.
    EXPECT_FALSE(server.requests()[1].header("Cookie"));
}

TEST(VLTHttpClient, HeaderNamesAndValuesLoseCrLfAndNul) {
    LoopbackServer server;
    server.on("GET", "/h").respond(200, "{}");
    auto request = get(server.url("/h"));
    request.headers = {{"X-Name\r\nX-Injected-Name", "v"},
                       {"X-Value", std::string("a\r\nX-Injected: 1\0b", 18)}};
    ASSERT_TRUE(sendAndWait(request).ok());
    auto recorded = server.requests().at(0);
    EXPECT_FALSE(recorded.header("X-Injected"));
    EXPECT_FALSE(recorded.header("X-Injected-Name"));
    // Dropping CR and LF joins the injected name onto the real one instead of starting a new
    // header line.
    EXPECT_EQ(recorded.header("X-NameX-Injected-Name"), "v");
    EXPECT_EQ(recorded.header("X-Value"), "aX-Injected: 1b");
}

TEST(VLTHttpClient, FollowsHttpRedirectsAndReportsTheFinalResponse) {
    LoopbackServer server;
    server.on("GET", "/old").redirect(302, server.url("/new"));
    server.on("GET", "/new").respond(200, R"({"moved":true})");
    auto response = sendAndWait(get(server.url("/old")));
    ASSERT_TRUE(response.ok());
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, R"({"moved":true})");
    // Only the final 200 is reported, so no Location header from the 302 shows through.
    EXPECT_FALSE(http::headerValue(response.headers, "Location"));
}

// Home sees /same, /target, /away and the bounce back to /target (4 requests); the other server
// sees only /target (1 request). atHome[1] follows a same-origin redirect and keeps every header.
// atOther[0] and atHome[3] come after leaving the origin and lose all three, even after returning
// home.
TEST(VLTHttpClient, ARedirectToAnotherOriginDropsTheHeadersTheCallWasGiven) {
    LoopbackServer home;
    LoopbackServer other;  // another port: another origin
    home.on("GET", "/same").redirect(302, home.url("/target"));
    home.on("GET", "/away").redirect(302, other.url("/target"));
    home.on("GET", "/target");
    other.on("GET", "/target").redirect(302, home.url("/target"));  // and back home
    for (const char* path : {"/same", "/away"}) {
        SCOPED_TRACE(path);
        VLTHttpRequest request = get(home.url(path));
        request.headers = {{"Authorization", "Bearer t"}, {"x-api-key", "k"}, {"Mivo-App-ID", "app"}};
        ASSERT_TRUE(sendAndWait(request).ok());
    }
    auto atHome = home.requests();
    auto atOther = other.requests();
    ASSERT_EQ(atHome.size(), 4u);
    ASSERT_EQ(atOther.size(), 1u);
    EXPECT_EQ(atHome[1].path, "/target");
    EXPECT_EQ(atHome[1].header("x-api-key"), "k");  // same origin: kept
    EXPECT_EQ(atHome[1].header("Authorization"), "Bearer t");
    for (const auto* r : {&atOther[0], &atHome[3]}) {  // once left, dropped for the rest of the call
        EXPECT_FALSE(r->header("Authorization"));
        EXPECT_FALSE(r->header("x-api-key"));
        EXPECT_FALSE(r->header("Mivo-App-ID"));
    }
}

TEST(VLTHttpClient, ARequestWithABodyIsNeverSentToAnotherOrigin) {
    LoopbackServer home;
    LoopbackServer other;
    home.on("POST", "/stay").redirect(307, home.url("/target"));
    home.on("POST", "/target");
    // The "/away" route is re-scripted for each status. A POST with a body redirected to another
    // port must fail with kUnsupportedURL, carrying the redirect status as statusCode, whatever
    // the status.
    for (int status : {307, 308, 302, 303}) {
        SCOPED_TRACE(status);
        home.on("POST", "/away").redirect(status, other.url("/target"));
        VLTHttpRequest request = get(home.url("/away"));
        request.method = "POST";
        request.body = "batch=1";
        request.headers = {{"x-api-key", "k"}};
        auto response = sendAndWait(request);
        ASSERT_TRUE(response.error);
        EXPECT_EQ(response.error->code, url_error::kUnsupportedURL);
        EXPECT_NE(response.error->message.find("another origin"), std::string::npos) << response.error->message;
        EXPECT_EQ(response.statusCode, status);
    }
    // None of the four refused redirects reached the other server.
    EXPECT_EQ(other.requestCount(), 0u);

    // In contrast, a 307 within the same origin is followed and the body is sent again to
    // "/target".
    VLTHttpRequest request = get(home.url("/stay"));
    request.method = "POST";
    request.body = "batch=1";
    ASSERT_TRUE(sendAndWait(request).ok());
    ASSERT_EQ(home.requests().back().path, "/target");
    EXPECT_EQ(home.requests().back().body, "batch=1");  // 307 within the origin: sent again
}

// One failure scenario. `script` sets up the server's routes; `url` yields the URL to call, or
// nullopt for a request with no URL. `status` is the expected HTTP status, 0 when no response was
// received.
struct FailureCase {
    const char* name;
    std::function<void(LoopbackServer&)> script;
    std::function<std::optional<std::string>(LoopbackServer&)> url;
    double timeout;
    std::int64_t errorCode;
    std::int64_t status;
};

TEST(VLTHttpClient, EveryFailureKindHasItsErrorCode) {
    int closedPort = 0;
    {
        // The server is destroyed at the end of this block, so its port is closed and a call to it
        // is refused.
        LoopbackServer gone;
        closedPort = gone.port();
    }
    // The redirect cases report the 302 as the status. The oversize body is kMaxResponseBytes + 1
    // bytes. The time-out case gives a 0.2 second limit to a route that never answers.
    const FailureCase cases[] = {
        {"404", [](auto& s) { s.on("GET", "/x").respond(404, R"({"error":"nope"})"); },
         [](auto& s) { return s.url("/x"); }, 5.0, url_error::kBadServerResponse, 404},
        {"503", [](auto& s) { s.on("GET", "/x").respond(503, "busy", "text/plain"); },
         [](auto& s) { return s.url("/x"); }, 5.0, url_error::kBadServerResponse, 503},
        {"time-out", [](auto& s) { s.on("GET", "/x").neverAnswer(); },
         [](auto& s) { return s.url("/x"); }, 0.2, url_error::kTimedOut, 0},
        {"cut off mid-body", [](auto& s) { s.on("GET", "/x").respond(200, std::string(4000, 'a')).closeMidBody(); },
         [](auto& s) { return s.url("/x"); }, 5.0, url_error::kNetworkConnectionLost, 200},
        {"oversize",
         [](auto& s) { s.on("GET", "/x").respond(200, std::string(VLTHttpClient::kMaxResponseBytes + 1, ' ')); },
         [](auto& s) { return s.url("/x"); }, 5.0, url_error::kDataLengthExceedsMaximum, 200},
        {"connection refused", [](auto&) {},
         [closedPort](auto&) { return "http://127.0.0.1:" + std::to_string(closedPort) + "/x"; }, 5.0,
         url_error::kCannotConnectToHost, 0},
        {"nil URL", [](auto&) {}, [](auto&) { return std::nullopt; }, 5.0, url_error::kBadURL, 0},
        {"unparsable URL", [](auto&) {}, [](auto&) { return "http://exa mple.com/"; }, 5.0, url_error::kBadURL, 0},
        {"relative URL", [](auto&) {}, [](auto&) { return "/api/x"; }, 5.0, url_error::kBadURL, 0},
        {"file URL", [](auto&) {}, [](auto&) { return "file:///etc/passwd"; }, 5.0, url_error::kUnsupportedURL, 0},
        {"redirect to file URL", [](auto& s) { s.on("GET", "/x").redirect(302, "file:///etc/passwd"); },
         [](auto& s) { return s.url("/x"); }, 5.0, url_error::kUnsupportedURL, 302},
        {"redirect loop", [](auto& s) { s.on("GET", "/x").redirect(302, s.url("/x")); },
         [](auto& s) { return s.url("/x"); }, 5.0, url_error::kHTTPTooManyRedirects, 302},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        c.script(server);
        VLTHttpRequest request;
        request.url = c.url(server);
        request.timeoutSeconds = c.timeout;
        auto response = sendAndWait(request);
        ASSERT_TRUE(response.error);
        EXPECT_EQ(response.error->domain, url_error::kDomain);
        EXPECT_EQ(response.error->code, c.errorCode) << response.error->description();
        // The status is checked twice: once as carried inside the error and once on the response
        // itself, and the two must agree.
        EXPECT_EQ(response.error->httpStatusCode(), c.status);
        EXPECT_EQ(response.statusCode, c.status);
    }
}

TEST(VLTHttpClient, FailingResponseCarriesBodyAndHeadersInTheError) {
    LoopbackServer server;
    server.on("GET", "/missing").respond(404, R"({"error":"nope"})").header("X-Why", "gone");
    auto response = sendAndWait(get(server.url("/missing")));
    ASSERT_TRUE(response.error);
    // A failing response keeps its body, its headers and the URL that failed in the error's info,
    // under the error_key entries.
    EXPECT_EQ(response.error->info<std::string>(error_key::kResponseBody), R"({"error":"nope"})");
    auto headers = response.error->info<std::map<std::string, std::string>>(error_key::kResponseHeaders);
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->at("X-Why"), "gone");
    EXPECT_EQ(response.error->info<std::string>(error_key::kFailingURL), server.url("/missing"));
}

TEST(VLTHttpClient, RepliesLoseNullKeysAndStopAtTheDepthBound) {
    // nest(n) is n opening brackets followed by n closing ones; for example nest(2) is "[[]]",
    // which is two levels deep.
    const auto nest = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string brackets(http::kMaxReplyDepth + 10, '[');
    const std::string deep = "nested too deeply";
    const std::string notJson = "not JSON";
    struct Case {
        const char* name;
        std::string body;
        // A case either expects this parsed value or, when it is nullopt, a refusal whose
        // description contains `refusal`.
        std::optional<Json> reply;  // else refused with `refusal`
        std::string refusal;
    };
    // The escaped-backslash case is an array holding a text that ends in an escaped backslash,
    // followed by nest(kMaxReplyDepth). If the text is read as ending, the outer array makes the
    // depth one past the bound, so the reply is refused as too deep. Bracket characters inside a
    // text add no depth.
    const Case cases[] = {
        {"nulls at every depth, kept in arrays", R"({"a":null,"b":{"c":null,"d":[null,{"e":null}]},"f":0})",
         Json::parse(R"({"b":{"d":[null,{}]},"f":0})"), ""},
        {"a later duplicate key wins", R"({"a":1,"a":2})", Json{{"a", 2}}, ""},
        {"a later null duplicate removes the key", R"({"a":1,"a":null})", Json::object(), ""},
        {"a null replaced by a later duplicate", R"({"a":null,"a":[true]})", Json{{"a", {true}}}, ""},
        {"at the bound", nest(http::kMaxReplyDepth), Json::parse(nest(http::kMaxReplyDepth)), ""},
        {"one past the bound", nest(http::kMaxReplyDepth + 1), std::nullopt, deep},
        {"brackets inside a text", "[\"" + brackets + "\"]", Json::array({brackets}), ""},
        {"an escaped backslash lets the text end", "[\"\\\\\"," + nest(http::kMaxReplyDepth) + "]", std::nullopt, deep},
        {"an unterminated text", "[\"" + brackets, std::nullopt, notJson},
        {"trailing text", "{} x", std::nullopt, notJson},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VLTHttpResponse response;
        response.statusCode = 200;
        response.body = c.body;
        // Bare values are not accepted here (false), though every case body is an object or an
        // array.
        auto [reply, error] = http::parseJsonReply(response, false);
        if (c.reply) {
            EXPECT_FALSE(error) << error->description();
            EXPECT_EQ(reply, *c.reply);
        } else {
            ASSERT_TRUE(error);
            EXPECT_NE(error->description().find(c.refusal), std::string::npos) << error->description();
        }
    }
}

TEST(VLTHttpClient, ResetDropsCallsInFlightWithoutAnOutcome) {
    LoopbackServer server;
    server.on("GET", "/hang").neverAnswer();
    bool called = false;
    VLTHttpClient::shared().send(get(server.url("/hang")), [&](VLTHttpResponse) { called = true; });
    // Waiting until the server has the request makes sure the call is really in flight before
    // reset.
    ASSERT_TRUE(server.waitForRequests(1));
    velotra::testing::VLTHttpClientTestAccess::reset();
    velotra::testing::pumpFor(std::chrono::milliseconds(50));
    // The 50 ms pump gives any queued outcome time to run; reset must have dropped it, so the
    // completion never fires.
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace velotra
