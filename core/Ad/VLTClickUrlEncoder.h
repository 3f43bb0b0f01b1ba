#pragma once

#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTUserProfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velotra {

/// Fills the macros of a creative's click URL on the device and signs the
/// result. Made, used once and dropped on its caller's thread.
///
/// `encode` reads the clock once (whole seconds since 1970, T, 64-bit) and
/// replaces every occurrence of each macro, in this order, each step working
/// on the text the earlier ones produced:
///   "__slot__"              T / 3600 * 3600 (the start of the hour)
///   "__device_timestamp__"  T
///   "__reward__"            "0"
///   "__base_reward__"       "0"
///   "__unit_device_token__" the profile's user id            (query-value encoded)
///   "__campaign_payload__"  the ad's payload, when it has one (query-value encoded)
///   "__campaign_extra__"    the ad's extra as compact JSON, when it is not
///                           empty                              (query-value encoded)
///   "__ifv__"               the profile's vendor id, as it is (only when present)
///   "__check__"             generateChecksum of the URL built so far
/// Inserted values keep only the unreserved characters (A-Z a-z 0-9 - . _ ~);
/// everything else is %XX, so a value can never add or override a query field.
class VLTClickUrlEncoder {
public:
    /// `initWithRawClickUrl:ad:userProfile:` - `ad` is null for an article.
    VLTClickUrlEncoder(std::optional<std::string> rawClickUrl, std::shared_ptr<VLTAd> ad,
                       std::shared_ptr<VLTUserProfile> userProfile);

    const std::optional<std::string>& rawClickUrl() const { return rawClickUrl_; }
    const std::shared_ptr<VLTAd>& ad() const { return ad_; }
    const std::shared_ptr<VLTUserProfile>& userProfile() const { return userProfile_; }

    /// `encode`: the filled URL, or nil (no log line) when a value it needs is
    /// missing: no raw URL, no profile or user id, no vendor id while the URL
    /// holds "__ifv__", or an extra that cannot be written as JSON (text that
    /// is not UTF-8).
    std::optional<std::string> encode() const;

    /// `encode` at a given time T (seconds since 1970).
    std::optional<std::string> encode(std::int64_t secondsSince1970) const;

    /// `generateChecksum:` - the request checksum (VLTRequestChecksum) of the
    /// twelve fields read from the query of `url` (mvDictionaryFromQueryComponents:
    /// a later item of a name replaces an earlier one). Text that is no URL,
    /// or a query that does not decode, signs with every field missing.
    static std::string generateChecksum(std::string_view url);

private:
    std::optional<std::string> rawClickUrl_;
    std::shared_ptr<VLTAd> ad_;
    std::shared_ptr<VLTUserProfile> userProfile_;
};

}  // namespace velotra
