/*
 * Collects the landing claim's parameters in a JSON object and signs them. Each setter writes its
 * key or, given nil, erases it, so a key is either a value or absent. setClickUrl copies nine
 * query fields from the click URL in the same way. build computes a VLTRequestChecksum over those
 * parameters and stores it as "check"; if the checksum fails, it removes "check" and logs.
 */
#include <velotra/core/Ad/Reward/VLTRewardParamsBuilder.h>

#include <velotra/core/Ad/VLTRequestChecksum.h>
#include <velotra/core/Utils/VLTLog.h>

#include <exception>

namespace velotra {
namespace {

// Each of these names is set or erased on every setClickUrl, so a later URL that lacks a field
// clears the value an earlier one left.
constexpr const char* kCopiedClickUrlFields[] = {"device_id",     "app_id",        "unit_id",
                                                 "ifa",           "campaign_id",   "campaign_type",
                                                 "campaign_name", "campaign_owner_id", "campaign_is_media"};

}  // namespace

// nil erases the key rather than storing JSON null, which the checksum reader would not treat as a
// missing field.
void VLTRewardParamsBuilder::setText(const char* key, const std::optional<std::string>& value) {
    if (value) {
        params_[key] = *value;
    } else {
        params_.erase(key);
    }
}

void VLTRewardParamsBuilder::setUserId(const std::optional<std::string>& userId) {
    setText("unit_device_token", userId);
    setText("client_unit_device_token", userId);
}

void VLTRewardParamsBuilder::setSlot(std::int64_t slot) {
    params_["slot"] = slot;
}

void VLTRewardParamsBuilder::setReward(std::int32_t reward) {
    params_["reward"] = reward;
}

void VLTRewardParamsBuilder::setBaseReward(std::int32_t baseReward) {
    params_["base_reward"] = baseReward;
}

void VLTRewardParamsBuilder::setRewardType(const std::optional<std::string>& rewardType) {
    setText("type", rewardType);
}

void VLTRewardParamsBuilder::setClickUrl(const std::optional<std::string>& clickUrl) {
    // A nil or unparsable URL returns before any key is touched. A URL with no query gives an
    // empty list, which erases all nine fields.
    if (!clickUrl) return;
    auto url = platform::URL::parse(*clickUrl);
    if (!url) return;
    const auto items = url->queryItems().value_or(std::vector<platform::URLQueryItem>{});
    for (const char* name : kCopiedClickUrlFields) setText(name, valueForKey(name, items));
}

// Only the first match counts: for "?campaign_id=31&campaign_id=7" the result is "31". A match
// that has no value gives nil, as no match does.
std::optional<std::string> VLTRewardParamsBuilder::valueForKey(std::string_view name,
                                                               const std::vector<platform::URLQueryItem>& items) {
    for (const auto& item : items) {
        if (item.name == name) return item.value;
    }
    return std::nullopt;
}

// GCC 12 reports a copy out of the bounds of `checksum` when the precompiled
// headers change its inlining; the 32-character string is copied within bounds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
std::optional<std::string> VLTRewardParamsBuilder::generateChecksum() const {
    try {
        // Strings are read as they are and integers in decimal (reward 5 gives "5"). A missing
        // key, a float or any other type reads as nil.
        std::string checksum = VLTRequestChecksum::checksum([this](std::string_view field) -> std::optional<std::string> {
            auto it = params_.find(std::string(field));
            if (it == params_.end()) return std::nullopt;
            if (it->is_string()) return it->get<std::string>();
            if (it->is_number_integer()) return it->dump();
            return std::nullopt;
        });
        if (checksum.size() != 32) return std::nullopt;  // the digest engine failed
        return checksum;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

Json VLTRewardParamsBuilder::build() {
    // A "check" left by an earlier build is erased on failure, so the parameters never carry a
    // checksum of other values.
    if (auto checksum = generateChecksum()) {
        params_["check"] = *checksum;
    } else {
        params_.erase("check");
        VLTLog("Failed to generate checksum for reward request");
    }
    return params_;
}

}  // namespace velotra
