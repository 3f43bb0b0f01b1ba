#pragma once

#include <velotra/platform/Foundation/URL.h>

#include <velotra/platform/Foundation/Json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotra {

/// Builds and signs the parameters of the landing claim ("rewards").
class VLTRewardParamsBuilder {
public:
    /// `init`: no parameters.
    VLTRewardParamsBuilder() = default;

    /// `setUserId:` - "unit_device_token" and "client_unit_device_token"; nil removes both.
    void setUserId(const std::optional<std::string>& userId);
    /// `setSlot:` - "slot".
    void setSlot(std::int64_t slot);
    /// `setReward:` - "reward".
    void setReward(std::int32_t reward);
    /// `setBaseReward:` - "base_reward".
    void setBaseReward(std::int32_t baseReward);
    /// `setRewardType:` - "type"; nil removes it.
    void setRewardType(const std::optional<std::string>& rewardType);
    /// `setClickUrl:` - copies "device_id", "app_id", "unit_id", "ifa",
    /// "campaign_id", "campaign_type", "campaign_name", "campaign_owner_id" and
    /// "campaign_is_media" from the URL's query: each key takes the decoded
    /// value of the first item of exactly that name, and a name that is
    /// missing (or has no value) removes the key. Text that is not a URL (nil
    /// included) changes nothing.
    void setClickUrl(const std::optional<std::string>& clickUrl);

    /// `build` - signs the parameters ("check", see generateChecksum) and
    /// returns them. When no checksum can be made, "Failed to generate
    /// checksum for reward request" is logged and the parameters go without
    /// "check".
    Json build();

    /// The parameters as they stand.
    const Json& params() const { return params_; }

    /// `generateChecksum` - the request checksum (VLTRequestChecksum) of the
    /// twelve signed fields, read from the parameters (numbers in decimal,
    /// missing ones as the null marker). Nil when it cannot be made.
    std::optional<std::string> generateChecksum() const;

    /// `valueForKey:fromQueryItems:` - the value of the first item named
    /// `name`, or nil.
    static std::optional<std::string> valueForKey(std::string_view name,
                                                  const std::vector<platform::URLQueryItem>& items);

private:
    void setText(const char* key, const std::optional<std::string>& value);

    Json params_ = Json::object();
};

}  // namespace velotra
