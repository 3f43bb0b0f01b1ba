/*
 * Tests VLTArticle parsing from the "articles" fixture and from hand-built dictionaries. Cases
 * cover field values, the always-created creative, channel and category, and the epoch default and
 * clamping of "created_at". They also check that an article answers none of the optional trackable
 * operations, while its impressed and clicked flags still work.
 */
#include <velotra/core/Models/VLTArticle.h>

#include <velotra/testing/Fixtures.h>

#include <gtest/gtest.h>

#include <chrono>

namespace velotra {
namespace {

using std::chrono::seconds;
using WallTime = platform::Clock::WallTime;

// Whole seconds since the epoch of a wall time, so createdAt can be compared with plain integers.
std::int64_t secondsOf(WallTime t) {
    return std::chrono::duration_cast<seconds>(t.time_since_epoch()).count();
}

TEST(VLTArticle, FixtureCarriesChannelCategoryEventsAndTrackers) {
    Json page = testing::loadFixture("articles");
    ASSERT_EQ(page["result"]["articles"].size(), 2u);
    VLTArticle article(page["result"]["articles"][0]);
    EXPECT_EQ(article.Id(), "90001");
    EXPECT_EQ(article.identifier(), "Article(90001)");
    EXPECT_EQ(secondsOf(article.createdAt()), 1767225000);
    EXPECT_EQ(article.sourceUrl(), "https://news.example/stories/city-parks");
    EXPECT_EQ(article.extra().at("layout"), "card");
    EXPECT_EQ(article.impressionTrackingUrls().size(), 1u);
    EXPECT_EQ(article.clickTrackingUrls().size(), 1u);
    EXPECT_EQ(article.channel()->Id(), "301");
    EXPECT_EQ(article.channel()->name(), "City Life");
    EXPECT_EQ(article.channel()->category(), "lifestyle");
    EXPECT_EQ(article.category()->Id(), "lifestyle");
    EXPECT_EQ(article.category()->translation(), "Lifestyle");
    EXPECT_EQ(article.creative()->title(), "Ten city parks worth the trip");
    EXPECT_TRUE(article.hasRewardForEventType(MivoEventTypeLanded));
    EXPECT_DOUBLE_EQ(article.getEventReward(), 3.0);

    // The second fixture article has no landed event, so the lookup gives null and its event
    // reward is 0.
    VLTArticle second(page["result"]["articles"][1]);
    EXPECT_EQ(second.creative()->landingType(), 3);
    EXPECT_EQ(second.getEvent(MivoEventTypeLanded), nullptr);
    EXPECT_FALSE(second.hasRewardForEventType(MivoEventTypeLanded));
    EXPECT_DOUBLE_EQ(second.getEventReward(), 0.0);
}

TEST(VLTArticle, MissingPartsAreStillCreatedAndTheDateStartsAtTheEpoch) {
    // Absent, zero and non-numeric "created_at" each give the epoch, and the numeric id 42 becomes
    // the text "42".
    for (const Json& createdAt : {Json(nullptr), Json(0), Json("soon")}) {
        Json d{{"id", 42}};
        if (!createdAt.is_null()) d["created_at"] = createdAt;
        VLTArticle article(d);
        EXPECT_EQ(secondsOf(article.createdAt()), 0);
        EXPECT_EQ(article.identifier(), "Article(42)");
        ASSERT_NE(article.channel(), nullptr);
        EXPECT_EQ(article.channel()->Id(), std::nullopt);
        EXPECT_EQ(article.channel()->name(), std::nullopt);
        EXPECT_EQ(article.channel()->iconUrl(), std::nullopt);
        EXPECT_EQ(article.channel()->category(), std::nullopt);
        ASSERT_NE(article.category(), nullptr);
        EXPECT_EQ(article.category()->Id(), std::nullopt);
        ASSERT_NE(article.creative(), nullptr);
        EXPECT_TRUE(article.events().empty());
    }
}

TEST(VLTArticle, DatesBeyondTheClockRangeAreClampedNotWrapped) {
    // Clamping keeps each extreme on its own side of the epoch instead of wrapping past the
    // clock's limits.
    VLTArticle future(Json{{"created_at", 1e18}});
    VLTArticle past(Json{{"created_at", -1e18}});
    EXPECT_GT(future.createdAt(), WallTime(seconds(4102444800)));  // after 2100
    EXPECT_LT(past.createdAt(), WallTime(seconds(-2208988800)));   // before 1900
}

TEST(VLTArticle, AnswersOnlyTheRequiredTrackableOperations) {
    VLTArticle article(Json{{"id", "a1"}});
    VLTTrackable& item = article;
    // Every operation value through setVideoAsStoppedByUserAction is unanswered, since an article
    // implements only the required trackable members.
    for (int op = 0; op <= static_cast<int>(VLTTrackableOperation::setVideoAsStoppedByUserAction); ++op)
        EXPECT_FALSE(item.answers(static_cast<VLTTrackableOperation>(op))) << op;
    EXPECT_FALSE(item.isImpressed());
    item.setAsImpressed();
    item.setAsClicked();
    EXPECT_TRUE(item.isImpressed());
    EXPECT_TRUE(item.isClicked());
}

}  // namespace
}  // namespace velotra
