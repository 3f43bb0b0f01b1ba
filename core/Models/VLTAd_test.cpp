/*
 * Tests that VLTAd and VLTCreative read a reply object leniently and apply their rules. Fixture
 * pages and hand-built JSON become ads through adFrom or adsOfFixture, which always pass unit
 * "unit-1" and the fixed anyTime() fetch time. The assertions cover parsed fields and wrong-kind
 * values, and time-to-live expiry against a manual platform clock. They also cover reward and
 * participation for legacy ads and for ads with events, the trackable operations, and creative
 * type, landing-type and video-metadata rules.
 */
#include <velotra/core/Models/VLTAd.h>

#include <velotra/platform/Services/Services.h>
#include <velotra/testing/Fixtures.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <limits>

namespace velotra {
namespace {

using Strings = std::vector<std::string>;

// A fixed fetch time, so fetchedAt() can be compared exactly; the expiry test does not use it and
// takes its fetch time from the installed manual clock instead.
platform::Clock::WallTime anyTime() {
    return platform::Clock::WallTime(std::chrono::seconds(1767225600));
}

// Builds one ad from a raw dictionary with the same unit id and fetch time as the fixture ads, for
// cases the fixtures do not cover.
std::shared_ptr<VLTAd> adFrom(const Json& dictionary) {
    return std::make_shared<VLTAd>(dictionary, "unit-1", anyTime());
}

// Parses each object under "result" then "ads" of a fixture page, in order, so index 0 is the
// fixture's first ad.
std::vector<std::shared_ptr<VLTAd>> adsOfFixture(const std::string& name) {
    std::vector<std::shared_ptr<VLTAd>> ads;
    const Json page = testing::loadFixture(name);
    for (const Json& entry : page["result"]["ads"])
        ads.push_back(std::make_shared<VLTAd>(entry, "unit-1", anyTime()));
    return ads;
}

// The first ad checks an image ad's defaults: a null conversion check URL reads as nullopt and no
// video metadata is attached. The second ad shows revenue type 4 counting as an action type and a
// deep-link creative.
TEST(VLTAd, ImageFixtureCarriesTrackersRewardsAndCreative) {
    auto ads = adsOfFixture("ads_image");
    ASSERT_EQ(ads.size(), 2u);
    const VLTAd& first = *ads[0];
    EXPECT_EQ(first.Id(), "1048577");  // sent as a number
    EXPECT_EQ(first.identifier(), "Ad(1048577)");
    EXPECT_EQ(first.unitId(), "unit-1");
    EXPECT_EQ(first.fetchedAt(), anyTime());
    EXPECT_EQ(first.revenueType(), 1);
    // Revenue type 1 is not an action type while the second ad's type 4 is; no other values are
    // checked here.
    EXPECT_FALSE(first.isActionType());
    EXPECT_EQ(first.ttl(), 1800u);
    EXPECT_EQ(first.rewardStatus(), 0);
    EXPECT_DOUBLE_EQ(first.reward(), 5.0);
    EXPECT_EQ(first.impressionTrackingUrls().size(), 2u);
    EXPECT_EQ(first.clickTrackingUrls(), Strings{"https://track.velotra.example/click?ad=1048577"});
    EXPECT_EQ(first.extra().at("minimum_stay_duration"), 10);
    EXPECT_EQ(first.conversionCheckUrl(), std::nullopt);  // null in the reply
    EXPECT_EQ(first.creative()->type(), VLTCreativeTypeNative);
    EXPECT_EQ(first.creative()->templateType(), 0);
    EXPECT_EQ(first.creative()->landingType(), 1);
    EXPECT_EQ(first.creative()->encodedClickUrl(), std::nullopt);
    EXPECT_EQ(first.creative()->videoAdMetadata(), nullptr);

    const VLTAd& second = *ads[1];
    EXPECT_EQ(second.revenueType(), 4);
    EXPECT_TRUE(second.isActionType());
    EXPECT_EQ(second.rewardStatus(), 1);
    EXPECT_EQ(second.ttl(), 3600u);  // no "ttl"
    EXPECT_EQ(second.creative()->templateType(), 1);
    EXPECT_TRUE(second.creative()->isDeeplink());
    EXPECT_TRUE(second.skStoreProductUrl().has_value());
    EXPECT_TRUE(second.conversionCheckUrl().has_value());
}

// Only a VAST creative adds its own click trackings after the ad's click trackers, in reply order;
// the expected list pins that order.
TEST(VLTAd, VastAdAppendsVastClickTrackingsVideoAdDoesNot) {
    auto vast = adsOfFixture("ads_vast").at(0);
    EXPECT_EQ(vast->creative()->type(), VLTCreativeTypeVast);
    EXPECT_EQ(vast->clickTrackingUrls(), (Strings{"https://track.velotra.example/click?ad=3145729",
                                                  "https://adnetwork.example/vast/click?c=88",
                                                  "https://adnetwork.example/vast/click2?c=88"}));
    const auto& c = *vast->creative();
    EXPECT_EQ(c.overlayImageUrl(), "https://cdn.velotra.example/x/3145729/thumb.jpg");
    EXPECT_EQ(c.vastClickUrl(), "https://nightmarket.example/landing?src=velotra");
    EXPECT_EQ(c.adNetworkCampaignId(), "88");
    EXPECT_TRUE(c.vastTag().has_value());
    EXPECT_EQ(c.autoplay(), 2);
    EXPECT_EQ(c.landingType(), 3);

    // A VIDEO creative reads none of the VAST keys, even when the reply has them.
    Json video = testing::loadFixture("ads_video")["result"]["ads"][0];
    // Editing this copy leaves the fixture untouched; the overlay and streaming URLs expected
    // below are the video fixture's own values, so the injected thumbnail did not override them.
    video["creative"]["vast_click_trackings"] = {"https://adnetwork.example/never"};
    video["creative"]["thumbnail_url"] = "https://cdn.velotra.example/never.jpg";
    auto ad = adFrom(video);
    EXPECT_EQ(ad->creative()->type(), VLTCreativeTypeVideo);
    EXPECT_EQ(ad->clickTrackingUrls(), Strings{"https://track.velotra.example/click?ad=2097153"});
    EXPECT_TRUE(ad->creative()->vastClickTrackings().empty());
    EXPECT_EQ(ad->creative()->overlayImageUrl(), "https://cdn.velotra.example/v/2097153/overlay.png");
    EXPECT_EQ(ad->creative()->streamingVideoUrl(), "https://cdn.velotra.example/v/2097153/clip.m3u8");
    EXPECT_EQ(ad->creative()->autoplay(), 3);
}

// A shopping ad, revenue type 12 in the fixture, exposes its product's prices, category and
// spotlight flag.
TEST(VLTAd, ShoppingAdHasProductAndAdWithoutOneStillHasAnEmptyProduct) {
    auto shopping = adsOfFixture("ads_shopping").at(0);
    EXPECT_EQ(shopping->revenueType(), 12);
    EXPECT_FLOAT_EQ(shopping->product()->price(), 59000.0f);
    EXPECT_FLOAT_EQ(shopping->product()->discountedPrice(), 39900.5f);
    EXPECT_EQ(shopping->product()->category(), "fashion");
    EXPECT_TRUE(shopping->product()->isSpotlighted());

    // Absent, string and array products each still yield a non-null product with zero prices, no
    // category and no spotlight, and a dictionary without a creative still yields a non-null
    // creative of unknown type.
    for (const Json& product : {Json(nullptr), Json("fashion"), Json::array({1, 2})}) {
        Json d{{"id", 1}};
        // Null stands for the absent case, so "product" is only set for the other two values.
        if (!product.is_null()) d["product"] = product;
        auto ad = adFrom(d);
        ASSERT_NE(ad->product(), nullptr);
        EXPECT_EQ(ad->product()->price(), 0.0f);
        EXPECT_EQ(ad->product()->discountedPrice(), 0.0f);
        EXPECT_EQ(ad->product()->category(), std::nullopt);
        EXPECT_FALSE(ad->product()->isSpotlighted());
        ASSERT_NE(ad->creative(), nullptr);
        EXPECT_EQ(ad->creative()->type(), VLTCreativeTypeUnknown);
    }
}

// Each field gets a value of the wrong kind; the ad must skip or coerce it rather than fail.
TEST(VLTAd, WrongKindsNeverReachTypedFields) {
    auto ad = adFrom(Json::parse(R"({
        "id": true,
        "payload": 12345,
        "extra": "not an object",
        "impression_trackers": "https://one.example",
        "click_trackers": ["https://a.example", 5, null, {"u": 1}, "https://b.example"],
        "landing_reward": "2.5",
        "action_reward": [],
        "revenue_type": 12,
        "reward_status": "RECEIVED",
        "creative": "NATIVE",
        "events": {"event_type": "landed"}
    })"));
    EXPECT_EQ(ad->Id(), std::nullopt);
    EXPECT_EQ(ad->identifier(), "Ad((null))");
    // A numeric payload is turned into its text, whereas the boolean id becomes no id at all.
    EXPECT_EQ(ad->payload(), "12345");
    EXPECT_EQ(ad->extra(), Json::object());
    EXPECT_TRUE(ad->impressionTrackingUrls().empty());
    // Non-string entries in a tracker list are dropped one by one and the strings keep their
    // order; a bare string where a list is expected yields an empty list.
    EXPECT_EQ(ad->clickTrackingUrls(), (Strings{"https://a.example", "https://b.example"}));
    // Reward text "2.5" is read as a number, but an array reads as 0.
    EXPECT_DOUBLE_EQ(ad->landingReward(), 2.5);
    EXPECT_DOUBLE_EQ(ad->actionReward(), 0.0);
    EXPECT_EQ(ad->revenueType(), 0);  // a number is no revenue-type name
    EXPECT_EQ(ad->rewardStatus(), 0);  // exact comparison
    EXPECT_EQ(ad->creative()->type(), VLTCreativeTypeUnknown);
    EXPECT_TRUE(ad->events().empty());
    // An ad whose events list ends up empty counts as a legacy-reward ad, as in the reward tests
    // below.
    EXPECT_TRUE(ad->isLegacyReward());
}

// Each case pairs a "ttl" value with the expected seconds. Numbers and numeric text are read, and
// negatives clamp to 0. Fractions truncate, so 2.9 gives 2, and values past the uint64 range
// saturate at its maximum. Anything else falls back to the 3600 default, as if absent.
TEST(VLTAd, TimeToLive) {
    const std::vector<std::pair<Json, std::uint64_t>> cases = {
        {nullptr, 3600},  // absent
        {0, 0},
        {120, 120},
        {"120", 120},
        {-5, 0},
        {2.9, 2},
        {1e30, std::numeric_limits<std::uint64_t>::max()},
        {"soon", 3600},  // no number: as if absent
        {Json::object(), 3600},
    };
    for (const auto& [ttl, expected] : cases) {
        // Labels failures with the case's JSON text, since the loop otherwise hides which case
        // failed.
        SCOPED_TRACE(ttl.dump());
        Json d = Json::object();
        // The null case leaves "ttl" out entirely to test the absent default.
        if (!ttl.is_null()) d["ttl"] = ttl;
        EXPECT_EQ(adFrom(d)->ttl(), expected);
    }
}

// Expiry is judged against the platform clock's now(), so a manual clock is installed and
// advanced. At 3599 seconds the default-TTL ad is still live and at exactly 3600 it is expired, so
// reaching the TTL counts as expired. A TTL of 0 is expired at once, and the saturated maximum TTL
// still reads as live.
TEST(VLTAd, ExpiresWhenItsTimeToLiveHasPassedOnThePlatformClock) {
    auto clock = testing::installManualClock();
    // Takes the fetch time from the installed clock so that advancing it moves now() relative to
    // these ads.
    auto fetchedAt = platform::Services::clock()->now();
    VLTAd standard(Json::object(), "unit-1", fetchedAt);
    VLTAd immediate(Json{{"ttl", 0}}, "unit-1", fetchedAt);
    VLTAd forever(Json{{"ttl", 1e30}}, "unit-1", fetchedAt);
    EXPECT_FALSE(standard.isExpired());
    EXPECT_TRUE(immediate.isExpired());
    testing::advanceSeconds(3599);
    EXPECT_FALSE(standard.isExpired());
    testing::advanceSeconds(1);
    EXPECT_TRUE(standard.isExpired());
    EXPECT_FALSE(forever.isExpired());
}

// Legacy reward: the available reward is landing plus action (5 + 10 = 15) until setAsRewarded,
// then 0. The total stays 15, and participation follows the rewarded flag.
TEST(VLTAd, LegacyAdOffersItsOwnRewardsUntilRewarded) {
    auto ad = adFrom(Json{{"landing_reward", 5}, {"action_reward", 10}});
    EXPECT_TRUE(ad->isLegacyReward());
    EXPECT_DOUBLE_EQ(ad->getAvailableReward(), 15.0);
    EXPECT_DOUBLE_EQ(ad->getTotalReward(), 15.0);
    EXPECT_FALSE(ad->isParticipated());
    ad->setAsRewarded();
    EXPECT_TRUE(ad->isRewarded());
    EXPECT_DOUBLE_EQ(ad->getAvailableReward(), 0.0);
    EXPECT_DOUBLE_EQ(ad->getTotalReward(), 15.0);
    EXPECT_DOUBLE_EQ(ad->reward(), 15.0);
    EXPECT_TRUE(ad->isParticipated());
}

// With a landed event, availability and participation follow the event's reward status rather than
// the ad's own rewarded flag.
TEST(VLTAd, LandedEventRewardDecidesAvailabilityAndParticipation) {
    auto ads = adsOfFixture("ads_landed_event");
    ASSERT_EQ(ads.size(), 2u);

    // Receivable reward of 7.
    auto& open = ads[0];
    EXPECT_FALSE(open->isLegacyReward());
    ASSERT_NE(open->getEvent(MivoEventTypeLanded), nullptr);
    EXPECT_TRUE(open->hasRewardForEventType(MivoEventTypeLanded));
    // This fixture ad has no event of type 1, so both the lookup and the reward check fail.
    EXPECT_EQ(open->getEvent(1), nullptr);
    EXPECT_FALSE(open->hasRewardForEventType(1));
    EXPECT_EQ(open->getEvent(MivoEventTypeLanded)->extra().at("minimum_stay_duration"), 10);
    EXPECT_DOUBLE_EQ(open->getEventReward(), 7.0);
    EXPECT_DOUBLE_EQ(open->getAvailableReward(), 7.0);
    EXPECT_DOUBLE_EQ(open->getTotalReward(), 7.0);
    EXPECT_FALSE(open->isParticipated());
    // The ad's own rewarded flag does not count for an ad with events.
    open->setAsRewarded();
    EXPECT_FALSE(open->isParticipated());
    EXPECT_DOUBLE_EQ(open->getAvailableReward(), 7.0);
    // Marking the event's own reward is what drops the receivable and available amounts to 0 and
    // makes the ad participated; the total still reports the 7.
    open->getEvent(MivoEventTypeLanded)->reward()->markAsRewarded();
    EXPECT_TRUE(open->isParticipated());
    EXPECT_DOUBLE_EQ(open->getReceivableEventReward(), 0.0);
    EXPECT_DOUBLE_EQ(open->getAvailableReward(), 0.0);
    EXPECT_DOUBLE_EQ(open->getTotalReward(), 7.0);

    // Already received: offers nothing, totals its own rewards only, counts as participated.
    auto& taken = ads[1];
    EXPECT_DOUBLE_EQ(taken->getEventReward(), 0.0);
    EXPECT_DOUBLE_EQ(taken->getAvailableReward(), 0.0);
    EXPECT_DOUBLE_EQ(taken->getTotalReward(), 3.0);
    EXPECT_TRUE(taken->isParticipated());
}

// With duplicate event types, events() keeps both in order while eventMap() keeps only the later
// one, so getEvent and getEventReward see 9, not 4. Participation needs the reward of each listed
// event marked.
TEST(VLTAd, TwoLandedEventsTheMapKeepsTheSecondParticipationNeedsBoth) {
    auto ad = adFrom(Json::parse(R"({"events": [
        {"event_type": "landed", "reward": {"amount": 4, "status": "receivable"}},
        {"event_type": "landed", "reward": {"amount": 9}}
    ]})"));
    ASSERT_EQ(ad->events().size(), 2u);
    EXPECT_EQ(ad->eventMap().size(), 1u);
    EXPECT_EQ(ad->getEvent(MivoEventTypeLanded), ad->events()[1]);
    EXPECT_DOUBLE_EQ(ad->getEventReward(), 9.0);  // status absent still counts as receivable
    ad->events()[1]->reward()->markAsRewarded();
    EXPECT_FALSE(ad->isParticipated());  // the first one is still open
    ad->events()[0]->reward()->markAsRewarded();
    EXPECT_TRUE(ad->isParticipated());
}

// Covers each operation value from 0 through setVideoAsStoppedByUserAction; every one is answered
// except setAsParticipated.
TEST(VLTAd, AnswersEveryTrackableOperationButSetAsParticipated) {
    auto ad = adFrom(Json{{"id", 7}});
    for (int op = 0; op <= static_cast<int>(VLTTrackableOperation::setVideoAsStoppedByUserAction); ++op) {
        auto operation = static_cast<VLTTrackableOperation>(op);
        EXPECT_EQ(ad->answers(operation), operation != VLTTrackableOperation::setAsParticipated) << op;
    }
    // Calls go through the VLTTrackable base reference to exercise the overrides.
    VLTTrackable& item = *ad;
    EXPECT_FALSE(item.isImpressed());
    item.setAsImpressed();
    EXPECT_TRUE(item.isImpressed());
    item.setAsClicked();
    EXPECT_TRUE(item.isClicked());
    EXPECT_TRUE(item.isVideoMuted());  // muted at creation
    item.setVideoAsMuted(false);
    EXPECT_FALSE(item.isVideoMuted());
    item.setVideoAsStoppedByUserAction(true);
    EXPECT_TRUE(item.isVideoStoppedByUserAction());
    item.setPlaytime(12.5);
    EXPECT_DOUBLE_EQ(item.playtime(), 12.5);
    item.setAsParticipated();  // not offered: changes nothing
    EXPECT_FALSE(item.isParticipated());
}

// The playtime URL and params come from the creative's video metadata, so both are empty until
// metadata is attached; the expected params are the video_metadata fixture's values.
TEST(VLTAd, PlaytimeTrackingComesFromTheVideoMetadata) {
    auto ad = adsOfFixture("ads_video").at(0);
    EXPECT_EQ(ad->playtimeTrackingUrl(), std::nullopt);
    EXPECT_TRUE(ad->playtimeTrackingParams().is_null());
    ad->creative()->setVideoAdMetadata(std::make_shared<VLTVideoAdMetadata>(testing::loadFixture("video_metadata")));
    EXPECT_EQ(ad->playtimeTrackingUrl(), "https://track.velotra.example/playtime?ad=2097153");
    EXPECT_EQ(ad->playtimeTrackingParams(),
              (Json{{"raw_data_click_id", "77001234"}, {"lineitem_id", "5512"}, {"unit_id", "128301"}}));
}

// Type names match exactly and by case; other text, a number or null gives 0. Landing types 1, 2,
// 3, 5, 8, 9 and 10 are kept, numeric text included, while absent, 0, 4 and 16 fall back to 1.
// Template type "LANDSCAPE" gives 1 only in upper case.
TEST(VLTCreative, TypeTemplateAndLandingTypeRules) {
    const std::vector<std::pair<Json, VLTCreativeType>> types = {
        {"VAST", 3}, {"VIDEO", 2}, {"NATIVE", 1}, {"vast", 0}, {"IMAGE", 0}, {3, 0}, {nullptr, 0},
    };
    for (const auto& [type, expected] : types) {
        SCOPED_TRACE(type.dump());
        EXPECT_EQ(VLTCreative(Json{{"type", type}}).type(), expected);
    }
    const std::vector<std::pair<Json, std::int32_t>> landing = {
        {nullptr, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {5, 5}, {8, 8}, {9, 9}, {10, 10}, {16, 1}, {"8", 8},
    };
    for (const auto& [value, expected] : landing) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(VLTCreative(Json{{"landing_type", value}}).landingType(), expected);
    }
    EXPECT_EQ(VLTCreative(Json{{"template_type", "LANDSCAPE"}}).templateType(), 1);
    EXPECT_EQ(VLTCreative(Json{{"template_type", "landscape"}}).templateType(), 0);
}

// Attaching metadata to a VAST creative replaces the metadata's landing URL with the creative's
// vast_click_through, or with none when that key is absent. A VIDEO creative keeps the metadata's
// own landing URL, and setting null detaches the metadata.
TEST(VLTCreative, VastCreativeGivesMetadataItsClickThroughAsLandingUrl) {
    // Builds a fresh metadata object for each creative, so no two creatives share one.
    auto metadata = [] { return std::make_shared<VLTVideoAdMetadata>(testing::loadFixture("video_metadata")); };
    const auto ownLanding = metadata()->landingUrl();
    ASSERT_EQ(ownLanding, "https://trailblazer.example/x2?src=velotra");

    VLTCreative vast(Json{{"type", "VAST"}, {"vast_click_through", "https://landing.example/vast"}});
    vast.setVideoAdMetadata(metadata());
    EXPECT_EQ(vast.videoAdMetadata()->landingUrl(), "https://landing.example/vast");

    VLTCreative vastWithout(Json{{"type", "VAST"}});
    vastWithout.setVideoAdMetadata(metadata());
    EXPECT_EQ(vastWithout.videoAdMetadata()->landingUrl(), std::nullopt);

    VLTCreative video(Json{{"type", "VIDEO"}, {"vast_click_through", "https://landing.example/vast"}});
    video.setVideoAdMetadata(metadata());
    EXPECT_EQ(video.videoAdMetadata()->landingUrl(), ownLanding);

    video.setVideoAdMetadata(nullptr);
    EXPECT_EQ(video.videoAdMetadata(), nullptr);
}

}  // namespace
}  // namespace velotra
