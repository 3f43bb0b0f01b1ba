#include <velotra/core/Ad/VLTAdPool.h>

#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>
#include <velotra/testing/HashCollisions.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace velotra {

// A look at the pool's id index.
class VLTAdPoolTestAPI {
public:
    // The most ids that share one bucket of the index.
    static std::size_t largestIdBucket() {
        auto pool = VLTAdPool::sharedInstance();
        std::lock_guard lock(pool->mutex_);
        std::size_t most = 0;
        for (std::size_t b = 0; b < pool->byId_.bucket_count(); ++b) most = std::max(most, pool->byId_.bucket_size(b));
        return most;
    }
};

namespace {

std::shared_ptr<VLTAd> videoAd(std::optional<int> id, const char* type = "VIDEO") {
    Json d = {{"creative", {{"type", type}, {"vast_click_through", "https://landing.example/vast"}}}};
    if (id) d["id"] = *id;
    return std::make_shared<VLTAd>(d, "unit-1", platform::Clock::WallTime{});
}

std::size_t liveEntries() {
    std::size_t n = 0;
    for (const auto& e : VLTAdPool::sharedInstance()->pool()) n += e.expired() ? 0 : 1;
    return n;
}

TEST(VLTAdPool, HoldsAdsWeaklyAndListsThemInRegistrationOrder) {
    auto kept = videoAd(1);
    auto dropped = videoAd(2);
    auto anonymous = videoAd(std::nullopt);
    VLTAdPool::registerAd(kept);
    VLTAdPool::registerAd(dropped);
    VLTAdPool::registerAd(anonymous);
    VLTAdPool::registerAd(nullptr);  // ignored
    VLTAdPool::registerAd(kept);     // listed twice
    std::weak_ptr<VLTAd> watch = dropped;
    dropped.reset();
    EXPECT_TRUE(watch.expired());  // the pool kept nothing alive

    auto copy = videoAd(2);
    VLTAdPool::registerAd(copy);
    auto listed = VLTAdPool::sharedInstance()->pool();
    ASSERT_EQ(listed.size(), 4u);  // the released ad's entry is gone with it
    EXPECT_EQ(listed[0].lock(), kept);
    EXPECT_EQ(listed[1].lock(), anonymous);
    EXPECT_EQ(listed[2].lock(), kept);
    EXPECT_EQ(listed[3].lock(), copy);

    copy.reset();
    kept.reset();
    EXPECT_EQ(VLTAdPool::sharedInstance()->pool().size(), 1u);
}

TEST(VLTAdPool, ACampaignLoadedManyTimesKeepsAtMostTwiceItsLiveCopies) {
    // One id over and over, most copies released in no particular order; and
    // ads released on another thread.
    std::vector<std::shared_ptr<VLTAd>> live;
    bool bounded = true;
    for (int i = 0; i < 3000; ++i) {
        live.push_back(videoAd(7));
        VLTAdPool::registerAd(live.back());
        if (i % 3 != 0) live.erase(live.begin() + static_cast<std::ptrdiff_t>((i * 7919) % live.size()));
        bounded = bounded && VLTAdPool::sharedInstance()->pool().size() <= 2 * live.size() + 1;
    }
    EXPECT_TRUE(bounded);
    EXPECT_EQ(liveEntries(), live.size());
    std::thread([moved = std::move(live)]() mutable { moved.clear(); }).join();
    EXPECT_EQ(VLTAdPool::sharedInstance()->pool().size(), 0u);
}

TEST(VLTAdPool, ReleasedAdsOfOtherIdsLeaveThePool) {
    // A feed that keeps two ads alive and drops every other page it loads.
    auto a = videoAd(1);
    auto b = videoAd(std::nullopt);
    VLTAdPool::registerAd(a);
    VLTAdPool::registerAd(b);
    std::size_t largest = 0;
    for (int i = 0; i < 2000; ++i) {
        VLTAdPool::registerAd(videoAd(100 + i % 500));
        VLTAdPool::registerAd(videoAd(std::nullopt));
        largest = std::max(largest, VLTAdPool::sharedInstance()->pool().size());
    }
    EXPECT_LE(largest, 70u);  // never more than twice the live ads, with a small floor
    EXPECT_EQ(liveEntries(), 2u);
    VLTAdPool::setParticipated(videoAd(1));
    EXPECT_TRUE(a->isRewarded());
}

TEST(VLTAdPool, SetPoolReplacesTheListAndKeepsItsOrder) {
    auto first = videoAd(3);
    auto second = videoAd(4);
    auto gone = std::weak_ptr<VLTAd>(videoAd(5));
    VLTAdPool::registerAd(videoAd(9));
    VLTAdPool::sharedInstance()->setPool({second, gone, first});
    auto listed = VLTAdPool::sharedInstance()->pool();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].lock(), second);
    EXPECT_TRUE(listed[1].expired());
    EXPECT_EQ(listed[2].lock(), first);
    VLTAdPool::setParticipated(videoAd(3));
    EXPECT_TRUE(first->isRewarded());
    EXPECT_FALSE(second->isRewarded());
}

TEST(VLTAdPool, ARewardReachesEveryCopyWithTheSameId) {
    testing::LogCapture log;
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1", 1, true));
    auto first = videoAd(42);
    auto copy = videoAd(42, "VAST");
    auto other = videoAd(7);
    auto anonymous = videoAd(std::nullopt);
    for (const auto& ad : {first, copy, other, anonymous, copy}) VLTAdPool::registerAd(ad);  // copy twice
    auto metadata = std::make_shared<VLTVideoAdMetadata>(Json{{"postbackUrl", "https://pb.example/"}});
    first->creative()->setVideoAdMetadata(metadata);

    VLTAdPool::setParticipated(first);

    EXPECT_TRUE(first->isRewarded());
    EXPECT_TRUE(copy->isRewarded());
    EXPECT_EQ(copy->creative()->videoAdMetadata(), metadata);
    // Through the VAST creative's setter: the landing URL is the creative's.
    EXPECT_EQ(metadata->landingUrl(), "https://landing.example/vast");
    EXPECT_FALSE(other->isRewarded());
    EXPECT_EQ(other->creative()->videoAdMetadata(), nullptr);
    EXPECT_FALSE(anonymous->isRewarded());

    // An ad without id matches nothing, not even other ads without id.
    VLTAdPool::setParticipated(anonymous);
    EXPECT_FALSE(anonymous->isRewarded());
    VLTAdPool::setParticipated(nullptr);
    EXPECT_EQ(liveEntries(), 5u);
    EXPECT_EQ(log.count("AdPool"), 0u);
}

TEST(VLTAdPool, ARewardOnAnUnpooledAdStillReachesThePooledCopies) {
    auto pooled = videoAd(5);
    VLTAdPool::registerAd(pooled);
    auto unpooled = videoAd(5);
    VLTAdPool::setParticipated(unpooled);
    EXPECT_TRUE(pooled->isRewarded());
    EXPECT_FALSE(unpooled->isRewarded());  // only pooled ads are updated here
}

// A reward belongs to the user who earned it: it reaches the copies loaded
// for that user, whatever their reward kind, and no other user's copy.
TEST(VLTAdPool, ARewardReachesOnlyTheCopiesOfTheUserWhoEarnedIt) {
    auto loadedFor = [](const char* user, bool withEvent) {
        Json d = {{"id", 9}, {"landing_reward", 5}, {"creative", {{"type", "NATIVE"}}}};
        if (withEvent) d["events"] = Json::array({{{"event_type", "landed"}, {"reward", {{"amount", 7}}}}});
        auto ad = std::make_shared<VLTAd>(d, "unit-1", platform::Clock::WallTime{});
        ad->setUser(VLTUserKey::of(std::make_shared<VLTUserProfile>(std::string(user))));
        VLTAdPool::registerAd(ad);
        return ad;
    };
    auto granted = loadedFor("user-A", false);
    auto legacyCopy = loadedFor("user-A", false);
    auto eventCopy = loadedFor("user-A", true);
    auto otherUsers = loadedFor("user-B", true);
    ASSERT_GT(eventCopy->getAvailableReward(), 0);

    VLTAdPool::setParticipated(granted);

    for (const auto& copy : {granted, legacyCopy, eventCopy}) {
        EXPECT_TRUE(copy->isParticipated());
        EXPECT_EQ(copy->getAvailableReward(), 0);
    }
    EXPECT_FALSE(otherUsers->isRewarded());
    EXPECT_FALSE(otherUsers->isParticipated());
    EXPECT_EQ(otherUsers->getAvailableReward(), 7);
}

TEST(VLTAdPool, IdsMadeToCollideSpreadOverTheIndex) {
    const auto ids = testing::keysWithOneStandardHash(2000);
    const std::hash<std::string> standard;
    for (const auto& id : ids)
        if (standard(id) != standard(ids[0])) GTEST_SKIP() << "another standard library's string hash";

    std::vector<std::shared_ptr<VLTAd>> live;
    for (const auto& id : ids) {
        live.push_back(std::make_shared<VLTAd>(Json{{"id", id}}, "unit-1", platform::Clock::WallTime{}));
        VLTAdPool::registerAd(live.back());
    }
    // All in one bucket with the standard hash; a lookup would walk them all.
    EXPECT_LT(VLTAdPoolTestAPI::largestIdBucket(), 16u);
    VLTAdPool::setParticipated(std::make_shared<VLTAd>(Json{{"id", ids[5]}}, "unit-1", platform::Clock::WallTime{}));
    std::size_t rewarded = 0;
    for (const auto& ad : live) rewarded += ad->isRewarded() ? 1 : 0;
    EXPECT_EQ(rewarded, 1u);
    EXPECT_TRUE(live[5]->isRewarded());
}

TEST(VLTAdPool, ATestResetEmptiesThePool) {
    auto ad = videoAd(1);
    VLTAdPool::registerAd(ad);
    testing::resetProcess();
    EXPECT_TRUE(VLTAdPool::sharedInstance()->pool().empty());
}

}  // namespace
}  // namespace velotra
