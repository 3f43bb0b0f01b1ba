/*
 * Builds an ad from one entry of the campaign reply and answers reward and tracking questions
 * about it. The constructor reads every field leniently, appends VAST click trackings for a VAST
 * creative, and parses events into events_ and eventMap_. The reward methods split on
 * isLegacyReward. An ad without events pays its own action and landing rewards, guarded by the
 * ad's rewarded flag. An ad with events pays through the landed event's reward and that reward's
 * flags. The destructor reports pooled entries through a static notice.
 */
#include <velotra/core/Models/VLTAd.h>

#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/Services/Services.h>

#include <chrono>

namespace velotra {

VLTAd::VLTAd(const Json& d, std::string unitId, platform::Clock::WallTime fetchedAt)
    : Id_(json::readString(d, "id")),
      impressionTrackers_(json::readStringList(d, "impression_trackers")),
      clickTrackers_(json::readStringList(d, "click_trackers")),
      landingReward_(json::readDouble(d, "landing_reward")),
      actionReward_(json::readDouble(d, "action_reward")),
      payload_(json::readString(d, "payload")),
      extra_(json::readObjectCopy(d, "extra")),
      hasExtra_(json::readObject(d, "extra") && !json::nestsDeeperThan(*json::readObject(d, "extra"), json::kMaxCopyDepth)),
      preferredBrowser_(json::readString(d, "preferred_browser")),
      skStoreProductUrl_(json::readString(d, "sk_store_product_url")),
      rewardStatus_(json::readString(d, "reward_status") == "received" ? 1 : 0),
      revenueType_(VLTRevenueTypeMap::getRevenueType(json::readString(d, "revenue_type"))),
      ttl_(json::readOptionalUInt64(d, "ttl").value_or(static_cast<std::uint64_t>(VLT_DEFAULT_AD_EXPIRATION))),
      creative_(std::make_shared<VLTCreative>(json::readObjectOrEmpty(d, "creative"))),
      conversionCheckUrl_(json::readString(d, "conversion_check_url")),
      product_(std::make_shared<VLTProduct>(json::readObjectOrEmpty(d, "product"))),
      unitId_(std::move(unitId)),
      fetchedAt_(fetchedAt) {
    // This runs in the body because it needs the creative already built; the VAST trackings come
    // after the reply's own click trackers.
    if (creative_->type() == VLTCreativeTypeVast) {
        const auto& vast = creative_->vastClickTrackings();
        clickTrackers_.insert(clickTrackers_.end(), vast.begin(), vast.end());
    }
    // A missing or non-array events value leaves both containers empty, which makes the ad legacy.
    MivoEvent::parseList(json::readArray(d, "events"), events_, eventMap_);
}

// Stays null until the pool sets it; a destructor that finds it null reports nothing.
std::atomic<VLTAd::PoolReleaseNotice> VLTAd::poolReleaseNotice_{nullptr};

VLTAd::~VLTAd() {
    // Only an ad that still has pool entries reports its release, passing its id and that count.
    if (const auto entries = poolEntries_.load()) {
        if (const auto notice = poolReleaseNotice_.load()) notice(Id_, entries);
    }
}

bool VLTAd::isExpired() const {
    using namespace std::chrono;
    // Whole seconds on each side first, so that no difference can overflow.
    auto now = duration_cast<seconds>(platform::Services::clock()->now().time_since_epoch()).count();
    auto fetched = duration_cast<seconds>(fetchedAt_.time_since_epoch()).count();
    // A fetch time later than now counts as not expired, instead of giving a negative difference.
    if (now < fetched) return false;
    // For example, fetched at 1000 s with a ttl of 3600, the ad is expired from 4600 s on.
    return static_cast<std::uint64_t>(now - fetched) >= ttl_;
}

std::string VLTAd::identifier() const {
    return "Ad(" + Id_.value_or("(null)") + ")";
}

bool VLTAd::answers(VLTTrackableOperation operation) const {
    // Every operation except setAsParticipated is supported; participation is worked out by
    // isParticipated instead.
    return operation != VLTTrackableOperation::setAsParticipated;
}

bool VLTAd::isParticipated() const {
    if (isLegacyReward()) return rewarded_.load();
    for (const auto& event : events_) {
        const auto& reward = event->reward();
        // An already-received reward never blocks participation; a receivable one blocks it until
        // it is marked rewarded.
        if (reward->isReceivable() && !reward->isRewarded()) return false;
    }
    return true;
}

std::optional<std::string> VLTAd::playtimeTrackingUrl() const {
    auto metadata = creative_->videoAdMetadata();
    return metadata ? metadata->playtimeTrackingUrl() : std::nullopt;
}

Json VLTAd::playtimeTrackingParams() const {
    auto metadata = creative_->videoAdMetadata();
    return metadata ? metadata->playtimeParams() : Json(nullptr);
}

std::shared_ptr<MivoEvent> VLTAd::getEvent(MivoEventType type) const {
    return findEvent(eventMap_, type);
}

bool VLTAd::hasRewardForEventType(MivoEventType type) const {
    auto event = getEvent(type);
    return event && event->reward();
}

double VLTAd::getEventReward() const {
    return receivableLandedReward(eventMap_);
}

double VLTAd::getReceivableEventReward() const {
    auto event = getEvent(MivoEventTypeLanded);
    // Once the landed reward is marked rewarded, nothing more is available, even while its status
    // still says receivable.
    if (!event || event->reward()->isRewarded()) return 0.0;
    return static_cast<double>(event->reward()->getReceivableAmount());
}

double VLTAd::getTotalReward() const {
    // All three amounts are summed whatever the flags say. Action 10, landing 5 and a receivable
    // landed amount of 7 give 22.
    return actionReward_ + landingReward_ + getEventReward();
}

void VLTAd::markParticipated() {
    rewarded_.store(true);
    // Sets the ad's flag and every event reward's flag, so the legacy rule and the event rule both
    // read the ad as participated.
    for (const auto& event : events_) event->reward()->markAsRewarded();
}

double VLTAd::getAvailableReward() const {
    // For a legacy ad, action 10 and landing 5 give 15 until the ad is rewarded, then 0.
    if (isLegacyReward()) return rewarded_.load() ? 0.0 : actionReward_ + landingReward_;
    return getReceivableEventReward();
}

}  // namespace velotra
