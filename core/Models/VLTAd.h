#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/MivoEvent.h>
#include <velotra/core/Models/VLTCreative.h>
#include <velotra/core/Models/VLTProduct.h>
#include <velotra/core/Models/VLTRevenueTypeMap.h>
#include <velotra/core/Models/VLTTrackable.h>
#include <velotra/core/Models/VLTUserKey.h>
#include <velotra/platform/RunLoop/Clock.h>

#include <velotra/platform/Foundation/Json.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// One ad as the campaign API sends it, with its trackers, rewards, events and
/// the local state the kit keeps for it (impressed, clicked, rewarded, playtime,
/// video muted and stopped). Built once from the reply; only the local state
/// and the rewards' flags change afterwards. The local state is atomic, so the
/// ad pool may update an ad from any thread.
///
/// A page of an "ads" reply: for each object under "result" then "ads", in
/// order, `std::make_shared<VLTAd>(entry, unitId, fetchedAt)` with one fetch
/// time for the page, taken from `platform::Services::clock()->now()`.
class VELOTRA_EXPORT VLTAd : public VLTTrackable {
public:
    /// `initWithDictionary:unitId:fetchedAt:`. Lenient: a value of the wrong
    /// kind counts as absent, nothing throws but allocation; `creative` and
    /// `product` are always created.
    VLTAd(const Json& dictionary, std::string unitId, platform::Clock::WallTime fetchedAt);
    VLTAd() = delete;
    /// Tells the pool that registered the ad, if one did, that its entries are
    /// released (through the notice the pool set when it was made).
    ~VLTAd() override;

    /// "id" as text (the server sends a number).
    const std::optional<std::string>& Id() const { return Id_; }
    double landingReward() const { return landingReward_; }
    double actionReward() const { return actionReward_; }
    const std::optional<std::string>& payload() const { return payload_; }
    /// "extra" object; empty when absent, not an object or nested deeper than
    /// json::kMaxCopyDepth. Read it with the
    /// json:: readers (a const `operator[]` on a missing key is undefined).
    const Json& extra() const { return extra_; }
    /// Whether the reply carried "extra" as an object (an empty one included)
    /// that could be kept; an absent or unreadable extra gives false.
    bool hasExtra() const { return hasExtra_; }
    const std::optional<std::string>& preferredBrowser() const { return preferredBrowser_; }
    const std::optional<std::string>& skStoreProductUrl() const { return skStoreProductUrl_; }
    /// 1 when "reward_status" is exactly "received", else 0.
    std::int32_t rewardStatus() const { return rewardStatus_; }
    VLTRevenueType revenueType() const { return revenueType_; }
    /// Seconds; "ttl" when it holds a number, else 3600 (VLT_DEFAULT_AD_EXPIRATION).
    std::uint64_t ttl() const { return ttl_; }
    /// Never null.
    const std::shared_ptr<VLTCreative>& creative() const { return creative_; }
    const MivoEventList& events() const { return events_; }
    /// Each event under the decimal text of its type; the later of two wins.
    const MivoEventMap& eventMap() const { return eventMap_; }
    const std::optional<std::string>& conversionCheckUrl() const { return conversionCheckUrl_; }
    /// Never null.
    const std::shared_ptr<VLTProduct>& product() const { return product_; }
    const std::string& unitId() const { return unitId_; }
    platform::Clock::WallTime fetchedAt() const { return fetchedAt_; }
    /// `reward`: the total reward (`getTotalReward`).
    double reward() const { return getTotalReward(); }

    /// Whether `ttl` seconds have passed since `fetchedAt` on the platform clock.
    bool isExpired() const;

    // VLTTrackable: everything but setAsParticipated.
    /// "Ad(<Id>)"; "Ad((null))" without an id.
    std::string identifier() const override;
    bool isImpressed() const override { return impressed_.load(); }
    void setAsImpressed() override { impressed_.store(true); }
    const std::vector<std::string>& impressionTrackingUrls() const override { return impressionTrackers_; }
    bool isClicked() const override { return clicked_.load(); }
    void setAsClicked() override { clicked_.store(true); }
    /// "click_trackers", followed for a VAST creative by its VAST click trackings.
    const std::vector<std::string>& clickTrackingUrls() const override { return clickTrackers_; }
    bool answers(VLTTrackableOperation operation) const override;
    /// The participation rule: a legacy ad is participated once rewarded; an
    /// ad with events once every event whose reward is receivable has that
    /// reward marked as rewarded (true when there is no such event).
    bool isParticipated() const override;
    bool isRewarded() const override { return rewarded_.load(); }
    void setAsRewarded() override { rewarded_.store(true); }
    /// The video metadata's playtime URL; nil without metadata.
    std::optional<std::string> playtimeTrackingUrl() const override;
    /// The video metadata's `playtimeParams`; null without metadata.
    Json playtimeTrackingParams() const override;
    double playtime() const override { return playtime_.load(); }
    void setPlaytime(double seconds) override { playtime_.store(seconds); }
    /// True at creation.
    bool isVideoMuted() const override { return videoMuted_.load(); }
    void setVideoAsMuted(bool muted) override { videoMuted_.store(muted); }
    bool isVideoStoppedByUserAction() const override { return videoStoppedByUser_.load(); }
    void setVideoAsStoppedByUserAction(bool stopped) override { videoStoppedByUser_.store(stopped); }

    // Reward rules (VLTAd(Extension)).
    /// `isLegacyReward`: no events; the ad pays its own landing and action rewards.
    bool isLegacyReward() const { return events_.empty(); }
    /// `getEventWithType:` - the event of that type, or null.
    std::shared_ptr<MivoEvent> getEvent(MivoEventType type) const;
    /// `hasRewardForEventType:` - that event exists and has a reward.
    bool hasRewardForEventType(MivoEventType type) const;
    /// `getEventReward`: the receivable amount of the "landed" event's reward; 0 without it.
    double getEventReward() const;
    /// `getReceivableEventReward`: as getEventReward, but 0 once that reward is marked rewarded.
    double getReceivableEventReward() const;
    /// `getTotalReward`: action + landing + event reward.
    double getTotalReward() const;
    /// `getAvailableReward`: legacy ad: 0 once rewarded, else action + landing;
    /// other ad: the receivable event reward.
    double getAvailableReward() const;
    /// `isActionType` of the ad's revenue type.
    bool isActionType() const { return VLTRevenueTypeMap::isActionType(revenueType_); }

    /// The user the ad was loaded for (the profile its page was requested
    /// with); nil for an ad that no loader made. A reward granted on this ad
    /// reaches only the copies of that user, and only that user claims it.
    /// Set once by the loader that makes the ad, before anyone else sees it.
    const std::optional<VLTUserKey>& user() const { return user_; }
    void setUser(VLTUserKey user) { user_ = std::move(user); }

    /// Marks the ad participated by whatever rule its kind follows (see
    /// isParticipated): the rewarded flag and the local flag of every event's
    /// reward. A reward granted for a campaign, on any road, marks each copy
    /// of it this way, so no copy offers or claims it again.
    void markParticipated();

private:
    friend class VLTAdPool;

    std::optional<std::string> Id_;
    std::vector<std::string> impressionTrackers_;
    std::vector<std::string> clickTrackers_;
    double landingReward_ = 0.0;
    double actionReward_ = 0.0;
    std::optional<std::string> payload_;
    Json extra_ = Json::object();
    bool hasExtra_ = false;
    std::optional<std::string> preferredBrowser_;
    std::optional<std::string> skStoreProductUrl_;
    std::int32_t rewardStatus_ = 0;
    VLTRevenueType revenueType_ = VLTRevenueTypeUnknown;
    std::uint64_t ttl_ = 0;
    std::shared_ptr<VLTCreative> creative_;
    MivoEventList events_;
    MivoEventMap eventMap_;
    std::optional<std::string> conversionCheckUrl_;
    std::shared_ptr<VLTProduct> product_;
    std::string unitId_;
    platform::Clock::WallTime fetchedAt_;
    std::optional<VLTUserKey> user_;

    std::atomic<bool> impressed_{false};
    std::atomic<bool> clicked_{false};
    std::atomic<bool> rewarded_{false};
    std::atomic<double> playtime_{0.0};
    std::atomic<bool> videoMuted_{true};
    std::atomic<bool> videoStoppedByUser_{false};
    // How many entries the ad pool holds for this ad (written under the pool's lock).
    std::atomic<std::uint32_t> poolEntries_{0};

    // What a pooled ad calls when it is released: its id and its entries. The
    // pool (a friend, which keeps the count above) sets it when it is made,
    // before it registers any ad, so the model includes nothing of the pool.
    using PoolReleaseNotice = void (*)(const std::optional<std::string>& id, std::uint32_t entries) noexcept;
    static std::atomic<PoolReleaseNotice> poolReleaseNotice_;
};

}  // namespace velotra
