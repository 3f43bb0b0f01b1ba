/*
 * Builds the request signing text from the build's three-character prefix and the twelve signed
 * fields, then hashes it with mvMD5. The map overload only adapts a std::map into the lookup
 * function, and signingText calls that function once per field in fieldNames order.
 */
#include <velotra/core/Ad/VLTRequestChecksum.h>

#include <velotra/core/Utils/VLTStringHash.h>

#ifndef VELOTRA_CHECKSUM_PREFIX
#error "VELOTRA_CHECKSUM_PREFIX must be defined by the build (CMake cache variable of the same name)"
#endif

namespace velotra {

namespace {
constexpr std::string_view kPrefix = VELOTRA_CHECKSUM_PREFIX;
// A prefix of any other length stops the build at compile time instead of signing with it.
static_assert(kPrefix.size() == 3, "VELOTRA_CHECKSUM_PREFIX must be three characters");
}  // namespace

const std::array<std::string_view, 12>& VLTRequestChecksum::fieldNames() {
    static constexpr std::array<std::string_view, 12> names = {
        "device_id",     "ifa",           "unit_device_token", "app_id", "campaign_id", "campaign_type",
        "campaign_name", "campaign_owner_id", "campaign_is_media", "slot", "reward",     "base_reward"};
    return names;
}

std::string_view VLTRequestChecksum::prefix() {
    return kPrefix;
}

std::string VLTRequestChecksum::signingText(const FieldLookup& lookup) {
    std::string text(kPrefix);
    for (std::string_view name : fieldNames()) {
        text += ':';
        // A null lookup is allowed and makes every field missing, so the text becomes the prefix
        // followed by twelve ":(null)" segments.
        std::optional<std::string> value = lookup ? lookup(name) : std::nullopt;
        if (value) {
            text += *value;
        } else {
            text += kNullMarker;
        }
    }
    return text;
}

std::string VLTRequestChecksum::checksum(const FieldLookup& lookup) {
    return mvMD5(signingText(lookup));
}

std::string VLTRequestChecksum::checksum(const std::map<std::string, std::string>& fields) {
    return checksum([&fields](std::string_view name) -> std::optional<std::string> {
        // The name is copied into a std::string because this map's default comparator only takes
        // std::string keys. A present value, even an empty one, is written as it is and never as
        // the null marker.
        auto it = fields.find(std::string(name));
        if (it == fields.end()) return std::nullopt;
        return it->second;
    });
}

}  // namespace velotra
