/*
 * Builds an article from a reply dictionary with the lenient json:: readers, so values of the
 * wrong kind read as absent, and turns "created_at" seconds into a clamped wall time. Creative,
 * channel and category are always constructed, from an empty object when missing. Events are
 * parsed into both a list and a type-keyed map, and the event lookups and landed-reward total read
 * only the map.
 */
#include <velotra/core/Models/VLTArticle.h>

#include <velotra/core/Utils/VLTJson.h>

#include <algorithm>
#include <chrono>

namespace velotra {

namespace {

// Seconds since 1970 as a wall time, clamped to what the time point can hold.
platform::Clock::WallTime wallTimeFromSeconds(std::int64_t secondsSince1970) {
    using namespace std::chrono;
    using WallTime = platform::Clock::WallTime;
    // Bounds sit one second inside each end of the clock's range, so turning the clamped seconds
    // back into the clock's duration stays representable.
    const auto lowest = duration_cast<seconds>(WallTime::min().time_since_epoch()).count() + 1;
    const auto highest = duration_cast<seconds>(WallTime::max().time_since_epoch()).count() - 1;
    auto s = std::clamp<std::int64_t>(secondsSince1970, lowest, highest);
    return WallTime(duration_cast<WallTime::duration>(seconds(s)));
}

}  // namespace

VLTArticle::VLTArticle(const Json& d)
    : Id_(json::readString(d, "id")),
      impressionTrackers_(json::readStringList(d, "impression_trackers")),
      clickTrackers_(json::readStringList(d, "click_trackers")),
      payload_(json::readString(d, "payload")),
      extra_(json::readObjectCopy(d, "extra")),
      sourceUrl_(json::readString(d, "source_url")),
      createdAt_(wallTimeFromSeconds(json::readInt64(d, "created_at"))),
      creative_(std::make_shared<VLTCreative>(json::readObjectOrEmpty(d, "creative"))),
      channel_(std::make_shared<VLTChannel>(json::readObjectOrEmpty(d, "channel"))),
      category_(std::make_shared<VLTCategory>(json::readObjectOrEmpty(d, "category"))) {
    // Fills the list and the map in one call; a missing or non-array "events" leaves both empty,
    // as the article tests show.
    MivoEvent::parseList(json::readArray(d, "events"), events_, eventMap_);
}

std::string VLTArticle::identifier() const {
    return "Article(" + Id_.value_or("(null)") + ")";
}

std::shared_ptr<MivoEvent> VLTArticle::getEvent(MivoEventType type) const {
    return findEvent(eventMap_, type);
}

bool VLTArticle::hasRewardForEventType(MivoEventType type) const {
    auto event = getEvent(type);
    // True only when the event exists and its reward is set; an event without a reward gives
    // false.
    return event && event->reward();
}

double VLTArticle::getEventReward() const {
    return receivableLandedReward(eventMap_);
}

}  // namespace velotra
