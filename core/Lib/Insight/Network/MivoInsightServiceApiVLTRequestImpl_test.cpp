/*
 * Runs the two analytics network clients against a loopback server. For the upload client, the
 * tests check the JSON body and key header, reply parsing, refusal of bad keys, failure on bad
 * replies or bad statuses, and that the request object does not keep the client alive. For the
 * screen client, they check its form post and its need for an object reply. Replies arrive
 * asynchronously, so the tests pump the run loop until each signal settles.
 */
#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApiVLTRequestImpl.h>

#include <velotra/core/Lib/Insight/Data/MivoInsightEventDTO.h>
#include <velotra/core/Lib/Insight/Network/QuorelleServiceApiVLTRequestImpl.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

// Returns false if pumpUntil gives up before the signal settles, and the callers' ASSERTs turn
// that into a test failure.
template <class T>
bool settle(const platform::Signal<T>& signal) {
    return testing::pumpUntil([&] { return signal.isSettled(); });
}

// A fixed batch with version 42, a guid, app id 321 and two events. The second event has no type
// and no attributes, so the body shows which optional fields are left out.
MivoInsightSaveEventRequest batch() {
    MivoInsightSaveEventRequest request(42, "guid-1", 1767225600);
    request.appId = 321;
    // The second event's missing type and attributes should be absent from its output, as the
    // events comparison below expects.
    request.events = Json::array({MivoInsightEventDTO(1, 5, "view", "홈", R"({"k":1})", 1767225600.0).toDictionary(),
                                  MivoInsightEventDTO(2, 5, std::nullopt, "n", std::nullopt, 1.0).toDictionary()});
    return request;
}

TEST(InsightUploadClient, PostsTheBatchAsJsonToTheAppIdPathWithTheKey) {
    testing::LoopbackServer server;
    // The filter list includes a number so the test can check that only text entries are kept.
    server.on("POST", "/321").respondJson(200, Json{{"result", "Success"},
                                                    {"putCount", 2},
                                                    {"event_period", 600},
                                                    {"event_type_filter", {"a", 5, "b"}}});
    auto request = VLTRequest::requestWithBaseUrl(server.baseUrl());
    auto client = std::make_shared<MivoInsightServiceApiVLTRequestImpl>(request);
    // Before any upload the holder has no key, so the header set is empty.
    EXPECT_TRUE(client->getHeader().empty());

    auto reply = client->saveEvents(batch(), std::string("key-1"));
    ASSERT_TRUE(settle(reply));
    ASSERT_TRUE(reply.value()) << reply.error()->description();
    EXPECT_TRUE(reply.value()->isSuccess());
    EXPECT_EQ(reply.value()->putCount(), 2);
    // The number 5 is dropped, and "a" and "b" are kept in their order.
    EXPECT_EQ(reply.value()->eventTypeFilter(), (std::vector<std::string>{"a", "b"}));
    // After the upload the key stays in the holder for later headers.
    EXPECT_EQ(client->getHeader(), (VLTHttpHeaders{{"x-api-key", "key-1"}}));

    ASSERT_EQ(server.requestCount(), 1u);
    auto sent = server.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("x-api-key"), "key-1");
    EXPECT_NE(sent.header("Content-Type").value_or("").find("application/json"), std::string::npos);
    Json body = Json::parse(sent.body);
    EXPECT_EQ(body["version"], "42");
    EXPECT_EQ(body["guid"], "guid-1");
    // The timestamp compares as a number, while version and app_id compare as decimal text.
    EXPECT_EQ(body["timestamp"], 1767225600);
    EXPECT_EQ(body["app_id"], "321");
    // unit_id and year_of_birth are still 0 on the batch, so the body leaves them out.
    EXPECT_FALSE(body.contains("unit_id"));
    EXPECT_FALSE(body.contains("year_of_birth"));
    // Each event's first constructor argument does not appear in its output. The second event has
    // no "type" or "attributes" because both were nullopt.
    EXPECT_EQ(body["events"], (Json::array({Json{{"unit_id", 5},
                                                 {"type", "view"},
                                                 {"name", "홈"},
                                                 {"created_at", 1767225600},
                                                 {"attributes", R"({"k":1})"}},
                                            Json{{"unit_id", 5}, {"name", "n"}, {"created_at", 1}}})));
}

TEST(InsightUploadClient, RefusesMissingOrUnsafeKeysWithoutSending) {
    testing::LoopbackServer server;
    auto client = std::make_shared<MivoInsightServiceApiVLTRequestImpl>(VLTRequest::requestWithBaseUrl(server.baseUrl()));
    struct Case {
        std::optional<std::string> key;
        const char* domain;
    };
    // Covers four keys: none, an empty key, a key whose CR LF would start a new header line, and a
    // key with an embedded NUL built with an explicit length.
    for (const Case& c : {Case{std::nullopt, "Can't find apikey."}, Case{std::string(), "Can't find apikey."},
                          Case{std::string("k\r\nX-Evil: 1"), "Invalid apikey."},
                          Case{std::string("k\0z", 3), "Invalid apikey."}}) {
        auto reply = client->saveEvents(batch(), c.key);
        // Checked without pumping, because a refused key settles the signal before saveEvents
        // returns.
        ASSERT_TRUE(reply.error());
        EXPECT_EQ(reply.error()->domain, c.domain);
        EXPECT_EQ(reply.error()->code, 0);
    }
    // Pumps briefly so that any request sent by mistake would reach the server before the count is
    // checked.
    testing::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(server.requestCount(), 0u);
    // A refused key is never stored.
    EXPECT_TRUE(client->getHeader().empty());
}

TEST(InsightUploadClient, ServerErrorsAndNonObjectRepliesFail) {
    testing::LoopbackServer server;
    // A 200 reply whose body is a JSON array fails the object check, even though it contains
    // "Success".
    server.on("POST", "/321").respond(200, "[\"Success\"]");
    auto request = VLTRequest::requestWithBaseUrl(server.baseUrl());
    auto client = std::make_shared<MivoInsightServiceApiVLTRequestImpl>(request);
    auto reply = client->saveEvents(batch(), std::string("k"));
    ASSERT_TRUE(settle(reply));
    EXPECT_TRUE(reply.error());

    // The next upload gets status 503 and fails with that status, even though the body reports
    // success.
    server.on("POST", "/321").respond(503, R"({"result":"Success"})");
    reply = client->saveEvents(batch(), std::string("k"));
    ASSERT_TRUE(settle(reply));
    ASSERT_TRUE(reply.error());
    EXPECT_EQ(reply.error()->httpStatusCode(), 503);
}

TEST(InsightUploadClient, RequestObjectDoesNotKeepTheClientAlive) {
    // No request is ever sent here; only ownership is checked.
    auto request = VLTRequest::requestWithBaseUrl(std::string("http://127.0.0.1:9"));
    auto client = std::make_shared<MivoInsightServiceApiVLTRequestImpl>(request);
    std::weak_ptr<MivoInsightServiceApiVLTRequestImpl> weak = client;
    // The single delegate is the key supplier registered by the constructor.
    EXPECT_EQ(request->headerDelegates().size(), 1u);
    client.reset();
    // The request still holds that delegate, yet the client is freed, because the delegate holds
    // only the key holder.
    EXPECT_TRUE(weak.expired());
}

TEST(InsightScreenClient, PostsUnitIdFormAndNeedsAnObjectReply) {
    testing::LoopbackServer server;
    server.on("POST", "/init_sdk/").respondJson(200, Json{{"event_api_key", "k"}, {"event_app_id", 55}});
    QuorelleServiceApiVLTRequestImpl client(VLTRequest::requestWithBaseUrl(server.baseUrl()));
    // A space and an ampersand in the unit id check that the value travels as one form field.
    auto reply = client.initializeSdk("5 & 6");
    ASSERT_TRUE(settle(reply));
    ASSERT_TRUE(reply.value());
    // The reply object is delivered unchanged, with event_app_id still a number.
    EXPECT_EQ((*reply.value())["event_app_id"], 55);
    auto sent = server.requests().at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.param("unit_id"), "5 & 6");

    // A JSON true reply fails the object check.
    server.on("POST", "/init_sdk/").respond(200, "true");
    reply = client.initializeSdk("5");
    ASSERT_TRUE(settle(reply));
    EXPECT_TRUE(reply.error());
}

}  // namespace
}  // namespace velotra
