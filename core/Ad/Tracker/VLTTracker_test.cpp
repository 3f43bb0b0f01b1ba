/*
 * Tests VLTTracker and VLTTrackerRequest against a loopback server. Trackers fire once per item
 * object, with the URL as given and no kit headers, and items without trackers are still marked.
 * Playtime is stored and posted in whole seconds, and post reports either the parsed reply or the
 * failure together with its response. adWithTrackers builds a video ad whose tracker URLs point at
 * the server. hitsAfter waits for the expected requests, pumps a little longer, and returns the
 * sorted method and path of each.
 */
#include <velotra/core/Ad/Tracker/VLTTracker.h>

#include <velotra/core/Ad/Tracker/VLTTrackerRequest.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace velotra;
namespace vt = velotra::testing;

namespace {

class VLTTrackerTest : public ::testing::Test {
protected:
    // extra is merged over the base ad with update, so it can add or replace top-level keys.
    std::shared_ptr<VLTAd> adWithTrackers(int impressions, int clicks, const Json& extra = Json::object()) {
        Json imp = Json::array(), clk = Json::array();
        // Each impression URL carries "?ad=7", which the paths returned by hitsAfter leave out.
        for (int i = 0; i < impressions; ++i) imp.push_back(server.url("/imp/" + std::to_string(i)) + "?ad=7");
        for (int i = 0; i < clicks; ++i) clk.push_back(server.url("/click/" + std::to_string(i)));
        Json ad = {{"id", 7}, {"impression_trackers", imp}, {"click_trackers", clk}, {"creative", {{"type", "VIDEO"}}}};
        ad.update(extra);
        return std::make_shared<VLTAd>(ad, "unit-1", platform::Clock::WallTime{});
    }

    // Lets every tracker call arrive, then answers which paths were hit.
    std::vector<std::string> hitsAfter(std::size_t expected) {
        EXPECT_TRUE(server.waitForRequests(expected));
        vt::pumpFor(std::chrono::milliseconds(50));  // anything extra would show up now
        std::vector<std::string> paths;
        for (const auto& r : server.requests()) paths.push_back(r.method + " " + r.path);
        // Sorting removes the dependence on the order in which concurrent calls arrive.
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    vt::LoopbackServer server;
    VLTTracker tracker;
};

}  // namespace

TEST_F(VLTTrackerTest, ImpressionAndClickTrackersFireOncePerUrlAndNeverTwiceForOneAd) {
    auto ad = adWithTrackers(2, 1);
    tracker.impressed(ad);
    EXPECT_TRUE(ad->isImpressed());  // marked before any call returns
    // The repeated impressed and clicked calls do nothing because the flags are already set, so
    // three requests go out in total.
    tracker.impressed(ad);
    tracker.clicked(ad);
    tracker.clicked(ad);
    EXPECT_TRUE(ad->isClicked());

    EXPECT_EQ(hitsAfter(3), (std::vector<std::string>{"GET /click/0", "GET /imp/0", "GET /imp/1"}));

    // Another object of the same campaign reports again.
    auto copy = adWithTrackers(2, 1);
    tracker.impressed(copy);
    // The copy starts with unset flags, so its two impression trackers add two hits to the earlier
    // three.
    EXPECT_EQ(hitsAfter(5).size(), 5u);
}

TEST_F(VLTTrackerTest, TrackerCallsCarryNoKitHeadersOrDefaultParameters) {
    auto article = std::make_shared<VLTArticle>(
        Json{{"id", 3}, {"impression_trackers", {server.url("/imp/a") + "?x=1&y=%20"}}});
    tracker.impressed(article);
    ASSERT_TRUE(server.waitForRequests(1));
    auto request = server.requests()[0];
    EXPECT_EQ(request.query, "x=1&y=%20");  // the URL as given, nothing added
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    // None of these headers appear, because tracker calls carry only Content-Type.
    for (const char* name : {"Mivo-SDK-Agent", "Mivo-App-ID", "Time-Zone", "Authorization"})
        EXPECT_FALSE(request.header(name)) << name;
}

TEST_F(VLTTrackerTest, ItemsWithoutTrackersAreStillMarked) {
    auto ad = adWithTrackers(0, 0);
    tracker.impressed(ad);
    tracker.clicked(ad);
    EXPECT_TRUE(ad->isImpressed());
    EXPECT_TRUE(ad->isClicked());
    tracker.impressed(nullptr);  // nothing happens
    // Pumps briefly so that any stray request would reach the server before the count is read.
    vt::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(VLTTrackerTest, PlaytimeIsStoredAndReportedInWholeSeconds) {
    auto ad = adWithTrackers(0, 0);
    tracker.videoPlayedForSeconds(4.5, ad);  // no metadata yet: stored, nothing sent
    EXPECT_DOUBLE_EQ(ad->playtime(), 4.5);

    // Attaching metadata gives the ad a playtime URL and the parameters posted with it.
    ad->creative()->setVideoAdMetadata(std::make_shared<VLTVideoAdMetadata>(
        Json{{"playtimeUrl", server.url("/playtime")}, {"rawDataClickId", 77}, {"lineitemId", 5}, {"unitId", 9}}));
    tracker.videoPlayedForSeconds(12.9, ad);
    EXPECT_DOUBLE_EQ(ad->playtime(), 12.9);
    // NaN is stored as the playtime and reported as time 0.
    tracker.videoPlayedForSeconds(std::nan(""), ad);

    ASSERT_TRUE(server.waitForRequests(2));
    // The two calls may arrive in either order.
    std::multiset<std::int64_t> times;
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        Json body = Json::parse(request.body);
        times.insert(body["time"].get<std::int64_t>());
        body.erase("time");
        // The metadata's numeric ids arrive as strings under snake_case names.
        EXPECT_EQ(body, (Json{{"raw_data_click_id", "77"}, {"lineitem_id", "5"}, {"unit_id", "9"}}));
    }
    // 12.9 truncates to 12 and NaN gives 0; the first call, made before any metadata existed, sent
    // nothing.
    EXPECT_EQ(times, (std::multiset<std::int64_t>{0, 12}));
}

TEST_F(VLTTrackerTest, PostReportsTheParsedReplyOrTheFailureWithItsResponse) {
    server.on("POST", "/bare").respond(200, R"("accepted")");
    server.on("POST", "/down").respond(503, R"({"status":"busy"})");
    std::optional<Json> reply;
    std::optional<std::int64_t> failedStatus;
    bool failed = false;
    // A form POST answered with a bare JSON string; post accepts it and hands it to onSuccess.
    VLTTrackerRequest().post(server.url("/bare"), Json{{"a", 1}}, false, [&](const Json& r) { reply = r; }, nullptr);
    // A 503 fails the call even though its body is valid JSON, and the failure carries that
    // response.
    VLTTrackerRequest().post(server.url("/down"), Json::object(), true, nullptr,
                             [&](const platform::Error&, const std::optional<VLTHttpResponse>& response) {
                                 failed = true;
                                 if (response) failedStatus = response->statusCode;
                             });
    ASSERT_TRUE(vt::pumpUntil([&] { return reply && failed; }));
    EXPECT_EQ(*reply, Json("accepted"));
    EXPECT_EQ(failedStatus, 503);

    // No reply at all: the failure comes without a response.
    bool noResponse = false;
    // Port 1 on loopback is expected to refuse the connection, so there is no HTTP response and
    // the callback gets nullopt.
    VLTTrackerRequest().post("http://127.0.0.1:1/none", Json::object(), false, nullptr,
                             [&](const platform::Error&, const std::optional<VLTHttpResponse>& response) {
                                 noResponse = !response.has_value();
                             });
    EXPECT_TRUE(vt::pumpUntil([&] { return noResponse; }));
}
