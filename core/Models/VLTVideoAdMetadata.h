#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Json.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace velotra {

/// How the minimum watch time of a video is given.
using VLTMinimumTimeType = std::int32_t;
inline constexpr VLTMinimumTimeType VLTMinimumTimeTypeNone = 0;        ///< top-level "minimumTime" seconds
inline constexpr VLTMinimumTimeType VLTMinimumTimeTypePlayEnd = 1;     ///< "play_end"
inline constexpr VLTMinimumTimeType VLTMinimumTimeTypePlayStart = 2;   ///< "play_start"
inline constexpr VLTMinimumTimeType VLTMinimumTimeTypePercentage = 3;  ///< "percentage"
inline constexpr VLTMinimumTimeType VLTMinimumTimeTypeSecond = 4;      ///< "second"

/// The reward rules of a video creative, fetched from its encoded click URL.
/// Read-only after creation except `landingUrl` (guarded).
class VELOTRA_EXPORT VLTVideoAdMetadata {
public:
    /// `initWithDictionary:`. Lenient: anything that is not an object reads as
    /// an empty one.
    explicit VLTVideoAdMetadata(const Json& dictionary);
    VLTVideoAdMetadata() = delete;

    const std::optional<std::string>& clickId() const { return clickId_; }
    const std::optional<std::string>& lineItemId() const { return lineItemId_; }
    const std::optional<std::string>& unitId() const { return unitId_; }
    const std::optional<std::string>& playtimeTrackingUrl() const { return playtimeTrackingUrl_; }
    /// "landingUrl", else "final_landing_beacon".
    std::optional<std::string> landingUrl() const;
    void setLandingUrl(std::optional<std::string> url);
    /// "postbackUrl", else "postback_url".
    const std::optional<std::string>& postbackUrl() const { return postbackUrl_; }
    const std::optional<std::string>& videoId() const { return videoId_; }
    /// "sessionId", else "session_id".
    const std::optional<std::string>& sessionId() const { return sessionId_; }
    VLTMinimumTimeType minimumTimeType() const { return minimumTimeType_; }
    /// The "minimum_time" object's "value" (unsigned 32-bit); without that object
    /// the top-level "minimumTime".
    std::uint64_t minimumTime() const { return minimumTime_; }
    /// "visible_final".
    bool shouldShowWithLanding() const { return shouldShowWithLanding_; }

    /// `postbackParams`: a new object with "cpy_video_id" and "session_id", each
    /// only when set.
    Json postbackParams() const;
    /// `playtimeParams`: a new object with "raw_data_click_id", "lineitem_id"
    /// and "unit_id", each only when set.
    Json playtimeParams() const;

    /// `getMinimumTimeWithDuration:` - the seconds a user must watch of a video
    /// of `duration` seconds: play end the duration, play start 1.0, percentage
    /// that share of the duration (single precision), otherwise `minimumTime`.
    double getMinimumTime(double duration) const;

private:
    std::optional<std::string> clickId_;
    std::optional<std::string> lineItemId_;
    std::optional<std::string> unitId_;
    std::optional<std::string> playtimeTrackingUrl_;
    mutable std::mutex mutex_;  // guards landingUrl_
    std::optional<std::string> landingUrl_;
    std::optional<std::string> postbackUrl_;
    std::optional<std::string> videoId_;
    std::optional<std::string> sessionId_;
    VLTMinimumTimeType minimumTimeType_ = VLTMinimumTimeTypeNone;
    std::uint64_t minimumTime_ = 0;
    bool shouldShowWithLanding_ = false;
};

}  // namespace velotra
