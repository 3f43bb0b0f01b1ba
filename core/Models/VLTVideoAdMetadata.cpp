/*
 * Builds a video creative's reward metadata from a JSON object, taking a newer key name when
 * present and an older one otherwise. The minimum watch time comes from a nested "minimum_time"
 * object (type and value) or from a top-level seconds count, and getMinimumTime turns it into
 * seconds for a given duration. Only the landing URL changes after construction, under the mutex.
 */
#include <velotra/core/Models/VLTVideoAdMetadata.h>

#include <velotra/core/Utils/VLTJson.h>

namespace velotra {

namespace {

// Returns the value under `key` when readString yields one, else whatever `fallback` yields, so a
// present newer key wins even when the older key is also set.
std::optional<std::string> firstString(const Json& d, std::string_view key, std::string_view fallback) {
    auto value = json::readString(d, key);
    return value ? value : json::readString(d, fallback);
}

// Matches exact lower-case texts only; "SECOND" or a missing type gives None, which getMinimumTime
// treats as plain seconds.
VLTMinimumTimeType minimumTimeTypeFromText(const std::optional<std::string>& text) {
    if (text == "play_end") return VLTMinimumTimeTypePlayEnd;
    if (text == "play_start") return VLTMinimumTimeTypePlayStart;
    if (text == "percentage") return VLTMinimumTimeTypePercentage;
    if (text == "second") return VLTMinimumTimeTypeSecond;
    return VLTMinimumTimeTypeNone;
}

}  // namespace

VLTVideoAdMetadata::VLTVideoAdMetadata(const Json& d)
    : clickId_(json::readString(d, "rawDataClickId")),
      lineItemId_(json::readString(d, "lineitemId")),
      unitId_(json::readString(d, "unitId")),
      playtimeTrackingUrl_(json::readString(d, "playtimeUrl")),
      landingUrl_(firstString(d, "landingUrl", "final_landing_beacon")),
      postbackUrl_(firstString(d, "postbackUrl", "postback_url")),
      videoId_(json::readString(d, "videoId")),
      sessionId_(firstString(d, "sessionId", "session_id")),
      shouldShowWithLanding_(json::readBool(d, "visible_final")) {
    // Only an object counts here: "minimum_time": 8 falls through to the top-level "minimumTime",
    // and the type stays None.
    if (const Json* minimum = json::readObject(d, "minimum_time")) {
        minimumTimeType_ = minimumTimeTypeFromText(json::readString(*minimum, "type"));
        minimumTime_ = json::readUInt32(*minimum, "value");
    } else {
        minimumTime_ = json::readUInt64(d, "minimumTime");
    }
}

std::optional<std::string> VLTVideoAdMetadata::landingUrl() const {
    std::lock_guard lock(mutex_);
    // Returned by value, so a caller never holds a reference that setLandingUrl could replace.
    return landingUrl_;
}

void VLTVideoAdMetadata::setLandingUrl(std::optional<std::string> url) {
    std::lock_guard lock(mutex_);
    landingUrl_ = std::move(url);
}

Json VLTVideoAdMetadata::postbackParams() const {
    Json params = Json::object();
    if (videoId_) params["cpy_video_id"] = *videoId_;
    if (sessionId_) params["session_id"] = *sessionId_;
    return params;
}

Json VLTVideoAdMetadata::playtimeParams() const {
    Json params = Json::object();
    if (clickId_) params["raw_data_click_id"] = *clickId_;
    if (lineItemId_) params["lineitem_id"] = *lineItemId_;
    if (unitId_) params["unit_id"] = *unitId_;
    return params;
}

double VLTVideoAdMetadata::getMinimumTime(double duration) const {
    switch (minimumTimeType_) {
        case VLTMinimumTimeTypePlayEnd:
            return duration;
        case VLTMinimumTimeTypePlayStart:
            return 1.0;
        case VLTMinimumTimeTypePercentage:
            // Example: value 50, duration 15 gives 15 × 50 / 100 = 7.5; the duration goes through
            // json::asFloat, so the arithmetic is single precision.
            return static_cast<double>(json::asFloat(duration) * static_cast<float>(minimumTime_) / 100.0f);
        default:
            return static_cast<double>(minimumTime_);
    }
}

}  // namespace velotra
