/*
 * Checks that the metadata model reads its fields from a fixture and from literal objects, prefers
 * newer key names over older ones, and turns each minimum-time form into the expected seconds.
 */
#include <velotra/core/Models/VLTVideoAdMetadata.h>

#include <velotra/testing/Fixtures.h>

#include <gtest/gtest.h>

#include <limits>

namespace velotra {
namespace {

// The fixture's values are compared as text, the ids included.
TEST(VLTVideoAdMetadata, ReadsIdsAsTextAndFallsBackToTheOlderKeys) {
    VLTVideoAdMetadata metadata(testing::loadFixture("video_metadata"));
    EXPECT_EQ(metadata.clickId(), "77001234");
    EXPECT_EQ(metadata.lineItemId(), "5512");
    EXPECT_EQ(metadata.unitId(), "128301");
    EXPECT_EQ(metadata.landingUrl(), "https://trailblazer.example/x2?src=velotra");
    EXPECT_EQ(metadata.postbackUrl(), "https://campaign.velotra.example/video/postback");
    EXPECT_EQ(metadata.sessionId(), "s-9f21");
    EXPECT_TRUE(metadata.shouldShowWithLanding());
    // postbackParams carries only the video and session ids, under "cpy_video_id" and
    // "session_id".
    EXPECT_EQ(metadata.postbackParams(), (Json{{"cpy_video_id", "v-2097153"}, {"session_id", "s-9f21"}}));

    // Both spellings of each key are present, so each accessor must return the newer key's value.
    VLTVideoAdMetadata preferred(Json{{"landingUrl", "https://new.example"},
                                      {"final_landing_beacon", "https://old.example"},
                                      {"postbackUrl", "https://new.example/pb"},
                                      {"postback_url", "https://old.example/pb"},
                                      {"sessionId", "new"},
                                      {"session_id", "old"}});
    EXPECT_EQ(preferred.landingUrl(), "https://new.example");
    EXPECT_EQ(preferred.postbackUrl(), "https://new.example/pb");
    EXPECT_EQ(preferred.sessionId(), "new");

    // An empty object leaves every field unset, so both parameter builders return empty objects
    // and the landing flag is false.
    VLTVideoAdMetadata empty(Json::object());
    EXPECT_EQ(empty.postbackParams(), Json::object());
    EXPECT_EQ(empty.playtimeParams(), Json::object());
    EXPECT_FALSE(empty.shouldShowWithLanding());
}

TEST(VLTVideoAdMetadata, MinimumWatchTimeByType) {
    struct Case {
        const char* reply;
        VLTMinimumTimeType type;
        double duration;
        double seconds;
    };
    // Each row gives a raw reply, the type it should parse to, a duration and the seconds
    // getMinimumTime must return. Percentage 50 of 15 s is 7.5, play_start is 1.0 whatever the
    // duration, and the case-sensitive "SECOND" parses as None yet still yields the object's value
    // 6.
    const std::vector<Case> cases = {
        {R"({"minimum_time": {"type": "play_end", "value": 5}})", VLTMinimumTimeTypePlayEnd, 15.0, 15.0},
        {R"({"minimum_time": {"type": "play_start", "value": 5}})", VLTMinimumTimeTypePlayStart, 15.0, 1.0},
        {R"({"minimum_time": {"type": "percentage", "value": 50}})", VLTMinimumTimeTypePercentage, 15.0, 7.5},
        {R"({"minimum_time": {"type": "second", "value": 6}})", VLTMinimumTimeTypeSecond, 15.0, 6.0},
        {R"({"minimum_time": {"type": "SECOND", "value": 6}})", VLTMinimumTimeTypeNone, 15.0, 6.0},
        // Without the object: the top-level seconds, whatever the duration.
        {R"({"minimumTime": 12})", VLTMinimumTimeTypeNone, 3.0, 12.0},
        {R"({"minimum_time": 8, "minimumTime": 12})", VLTMinimumTimeTypeNone, 3.0, 12.0},
        // The object's value is an unsigned 32-bit number.
        {R"({"minimum_time": {"type": "second", "value": -4}})", VLTMinimumTimeTypeSecond, 15.0, 0.0},
        {R"({"minimum_time": {"type": "second", "value": 1e12}})", VLTMinimumTimeTypeSecond, 15.0, 4294967295.0},
        // A duration beyond single precision saturates instead of overflowing.
        {R"({"minimum_time": {"type": "percentage", "value": 1}})", VLTMinimumTimeTypePercentage, 1e300,
         static_cast<double>(std::numeric_limits<float>::max() / 100.0f)},
    };
    // SCOPED_TRACE tags each failure with its reply text, since all rows share one loop body.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        VLTVideoAdMetadata metadata(Json::parse(c.reply));
        EXPECT_EQ(metadata.minimumTimeType(), c.type);
        EXPECT_DOUBLE_EQ(metadata.getMinimumTime(c.duration), c.seconds);
    }
}

}  // namespace
}  // namespace velotra
