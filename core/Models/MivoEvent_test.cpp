/*
 * Tests how rewards and events are read leniently from JSON. The reward cases pin the exact status
 * names and the clamping of amount and ttl to unsigned 32-bit values. They also check that the
 * rewarded flag only goes on and does not depend on the status. The event cases show that every
 * event type reads as landed and that a reward is always present. They also show that only string
 * tracking URLs survive. parseList keeps object entries in order, while its map keeps the later
 * event of a type.
 */
#include <velotra/core/Models/MivoEvent.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

TEST(MivoReward, StatusDecidesWhatCanStillBeReceived) {
    struct Case {
        Json status;
        MivoRewardStatus expected;
        bool receivable;
        std::uint64_t receivableAmount;
    };
    // Only the exact lower-case names match. Anything else, absence and numbers included, is
    // unknown, and unknown still counts as receivable for the full amount.
    const std::vector<Case> cases = {
        {"receivable", MivoRewardStatusReceivable, true, 40},
        {"already_received", MivoRewardStatusAlreadyReceived, false, 0},
        {nullptr, MivoRewardStatusUnknown, true, 40},  // absent: unknown, still receivable
        {"RECEIVABLE", MivoRewardStatusUnknown, true, 40},
        {1, MivoRewardStatusUnknown, true, 40},  // a number is no status name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.dump());
        Json d{{"amount", 40}};
        // A null status in the table means the key is left out, not set to JSON null.
        if (!c.status.is_null()) d["status"] = c.status;
        MivoReward reward(d);
        EXPECT_EQ(reward.status(), c.expected);
        EXPECT_EQ(reward.isReceivable(), c.receivable);
        EXPECT_EQ(reward.getReceivableAmount(), c.receivableAmount);
        EXPECT_EQ(reward.amount(), 40u);
    }
}

TEST(MivoReward, AmountAndTtlAreUnsigned32BitValues) {
    MivoReward big(Json{{"amount", 5000000000LL}, {"ttl", 1e12}});
    // 5000000000 and 1e12 both exceed 2^32-1, so both clamp to 4294967295.
    EXPECT_EQ(big.amount(), 4294967295u);
    EXPECT_EQ(big.ttl(), 4294967295u);
    MivoReward negative(Json{{"amount", -3}, {"ttl", "-1"}});
    // The number -3 and the text "-1" both read as 0.
    EXPECT_EQ(negative.amount(), 0u);
    EXPECT_EQ(negative.ttl(), 0u);
    MivoReward text(Json{{"amount", "7"}});
    // Numeric text is parsed, and a missing ttl reads as 0.
    EXPECT_EQ(text.amount(), 7u);
    EXPECT_EQ(text.ttl(), 0u);
}

TEST(MivoReward, StatusCanBeSetAndRewardedFlagOnlyGoesOn) {
    MivoReward reward(Json{{"amount", 7}, {"status", "receivable"}});
    EXPECT_FALSE(reward.isRewarded());
    reward.markAsRewarded();
    // Marking twice is harmless, since the flag only goes on.
    reward.markAsRewarded();
    EXPECT_TRUE(reward.isRewarded());
    // Being rewarded does not change what the status says is receivable.
    EXPECT_EQ(reward.getReceivableAmount(), 7u);
    reward.setStatus(MivoRewardStatusAlreadyReceived);
    // The status alone decides the receivable amount: already received drops it to 0.
    EXPECT_EQ(reward.getReceivableAmount(), 0u);
}

TEST(MivoEvent, EveryEventTypeReadsAsLandedAndRewardIsAlwaysThere) {
    // A known name, an unknown name, absence and a number all read as type 0.
    for (const Json& type : {Json("landed"), Json("clicked"), Json(nullptr), Json(3)}) {
        SCOPED_TRACE(type.dump());
        Json d = Json::object();
        if (!type.is_null()) d["event_type"] = type;
        MivoEvent event(d);
        EXPECT_EQ(event.type(), MivoEventTypeLanded);
        ASSERT_NE(event.reward(), nullptr);
        // Without a reward key, the reward is built from an empty object: amount 0 and status
        // unknown.
        EXPECT_EQ(event.reward()->amount(), 0u);
        EXPECT_EQ(event.reward()->status(), MivoRewardStatusUnknown);
        EXPECT_EQ(event.extra(), Json::object());
    }
}

TEST(MivoEvent, ReadsTrackingUrlsExtraAndReward) {
    MivoEvent event(Json::parse(R"({
        "event_type": "landed",
        "tracking_urls": ["https://t.example/1", 5, null, "https://t.example/2"],
        "extra": {"minimum_stay_duration": 10000},
        "reward": {"issue_method": "api", "amount": 7, "status": "receivable",
                   "status_check_url": "https://s.example/check", "ttl": 86400, "extra": {"id": "r1"}}
    })"));
    // The number 5 and null are dropped from tracking_urls, and the strings keep their order.
    EXPECT_EQ(event.trackingUrls(), (std::vector<std::string>{"https://t.example/1", "https://t.example/2"}));
    EXPECT_EQ(event.extra().at("minimum_stay_duration"), 10000);
    const auto& reward = *event.reward();
    EXPECT_EQ(reward.issueMethod(), "api");
    EXPECT_EQ(reward.amount(), 7u);
    EXPECT_EQ(reward.statusCheckUrl(), "https://s.example/check");
    EXPECT_EQ(reward.ttl(), 86400u);
    EXPECT_EQ(reward.extra().at("id"), "r1");
}

TEST(MivoEvent, ListKeepsOrderMapKeepsTheLaterOfATypeAndSkipsNonObjects) {
    MivoEventList events;
    MivoEventMap map;
    // Four entries that are not objects sit between two landed events, and all four are skipped.
    Json list = Json::parse(R"([
        {"event_type": "landed", "reward": {"amount": 1}},
        "landed", 7, null, [],
        {"event_type": "landed", "reward": {"amount": 2}}
    ])");
    MivoEvent::parseList(&list, events, map);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->reward()->amount(), 1u);
    EXPECT_EQ(events[1]->reward()->amount(), 2u);
    ASSERT_EQ(map.size(), 1u);
    // The single map entry, under key "0", is the later of the two events.
    EXPECT_EQ(map.at("0"), events[1]);

    MivoEventList none;
    MivoEventMap noneMap;
    Json notAList = Json::object({{"event_type", "landed"}});
    // An object instead of an array, and a null pointer, both leave the outputs untouched.
    MivoEvent::parseList(&notAList, none, noneMap);
    MivoEvent::parseList(nullptr, none, noneMap);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(noneMap.empty());
}

}  // namespace
}  // namespace velotra
