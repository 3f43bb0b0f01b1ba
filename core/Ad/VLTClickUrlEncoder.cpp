/*
 * Fills a click URL's macros for one ad and profile and signs the result with a checksum over its
 * query. encode() reads the platform clock and passes whole seconds to encode(t), which does each
 * replacement in a fixed order on the text built so far and finishes with generateChecksum. Any
 * exception thrown inside encode(t), such as the strict JSON dump failing, turns into nil.
 */
#include <velotra/core/Ad/VLTClickUrlEncoder.h>

#include <velotra/core/Ad/VLTRequestChecksum.h>
#include <velotra/core/Utils/VLTStringExtra.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/Services/Services.h>

#include <chrono>

namespace velotra {

VLTClickUrlEncoder::VLTClickUrlEncoder(std::optional<std::string> rawClickUrl, std::shared_ptr<VLTAd> ad,
                                       std::shared_ptr<VLTUserProfile> userProfile)
    : rawClickUrl_(std::move(rawClickUrl)), ad_(std::move(ad)), userProfile_(std::move(userProfile)) {}

std::optional<std::string> VLTClickUrlEncoder::encode() const {
    const auto now = platform::Services::clock()->now();
    // Truncated toward zero, as the seconds of a time before 1970 would be.
    const std::int64_t t = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return encode(t);
}

std::optional<std::string> VLTClickUrlEncoder::encode(std::int64_t t) const {
    try {
        if (!rawClickUrl_ || !userProfile_) return std::nullopt;
        const std::optional<std::string>& userId = userProfile_->userId();
        if (!userId) return std::nullopt;

        std::string url = *rawClickUrl_;
        // Integer division rounds down to the hour: T = 7199 gives 3600, T = 7200 gives 7200.
        url = mvStringByReplacing(url, "__slot__", std::to_string(t / 3600 * 3600));
        url = mvStringByReplacing(url, "__device_timestamp__", std::to_string(t));
        url = mvStringByReplacing(url, "__reward__", "0");
        url = mvStringByReplacing(url, "__base_reward__", "0");
        url = mvStringByReplacing(url, "__unit_device_token__", platform::percentEncode(*userId));
        if (ad_) {
            if (const auto& payload = ad_->payload())
                url = mvStringByReplacing(url, "__campaign_payload__", platform::percentEncode(*payload));
            if (ad_->hasExtra()) {
                const Json& extra = ad_->extra();
                // Strict: an extra holding text that is not UTF-8 cannot be written.
                const std::string text = extra.dump(-1, ' ', false, Json::error_handler_t::strict);
                url = mvStringByReplacing(url, "__campaign_extra__", platform::percentEncode(text));
            }
        }
        // The vendor id is required only when the macro appears, so a profile without one still
        // encodes other URLs; since this runs after the payload step, an "__ifv__" inside an
        // inserted payload is filled too.
        if (url.find("__ifv__") != std::string::npos) {
            std::optional<std::string> ifv = userProfile_->ifv();
            if (!ifv) return std::nullopt;
            url = mvStringByReplacing(url, "__ifv__", *ifv);
        }
        // The checksum is taken over the URL while it still holds the literal "__check__".
        return mvStringByReplacing(url, "__check__", generateChecksum(url));
    } catch (...) {
        return std::nullopt;
    }
}

std::string VLTClickUrlEncoder::generateChecksum(std::string_view url) {
    std::optional<std::map<std::string, std::string>> fields;
    try {
        fields = mvDictionaryFromQueryComponents(url);
    } catch (...) {
        // A query that fails to parse signs as an empty map, that is, with every field missing.
        fields.reset();
    }
    return VLTRequestChecksum::checksum(fields ? *fields : std::map<std::string, std::string>{});
}

}  // namespace velotra
