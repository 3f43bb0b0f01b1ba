#include "core/Ad/VLTAdPool.h"

#include "core/VLTConfig.h"
#include "core/Velotra.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace velotra {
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

TEST(VLTAdPool, HoldsAdsWeaklyAndDropsReleasedOnesOnTheNextChange) {
    auto kept = videoAd(1);
    auto dropped = videoAd(2);
    VLTAdPool::registerAd(kept);
    VLTAdPool::registerAd(dropped);
    std::weak_ptr<VLTAd> watch = dropped;
    dropped.reset();
    EXPECT_TRUE(watch.expired());  // the pool kept nothing alive
    EXPECT_EQ(VLTAdPool::sharedInstance()->pool().size(), 2u);

    VLTAdPool::registerAd(nullptr);  // ignored: no compaction either
    EXPECT_EQ(VLTAdPool::sharedInstance()->pool().size(), 2u);

    auto third = videoAd(3);
    VLTAdPool::registerAd(third);
    ASSERT_EQ(VLTAdPool::sharedInstance()->pool().size(), 2u);
    EXPECT_EQ(VLTAdPool::sharedInstance()->pool()[0].lock(), kept);
    EXPECT_EQ(VLTAdPool::sharedInstance()->pool()[1].lock(), third);

    third.reset();
    VLTAdPool::setParticipated(kept);  // compacts too
    EXPECT_EQ(VLTAdPool::sharedInstance()->pool().size(), 1u);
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

TEST(VLTAdPool, ATestResetEmptiesThePool) {
    auto ad = videoAd(1);
    VLTAdPool::registerAd(ad);
    testing::resetProcess();
    EXPECT_TRUE(VLTAdPool::sharedInstance()->pool().empty());
}

}  // namespace
}  // namespace velotra
