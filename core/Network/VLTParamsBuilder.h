#pragma once

#include <velotra/core/Utils/VLTJson.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

struct VLTDeviceFacts;

/// The default parameters of a request, and the caller's merged over them.
///
/// A new builder is filled with the device's facts read at that moment:
/// "app_id" (the configuration's app id), "sdk_version" (VLT_SDK_VERSION),
/// "carrier", "mccMnc", "language", "locale", "timezone", "user_agent",
/// "device_name", "device_os", "resolution", "network_type"; a fact that is nil
/// leaves its key out (no "app_id" before the host configures the kit).
/// Not shared between threads: make one per request.
class VLTParamsBuilder {
public:
    /// Fills the defaults.
    VLTParamsBuilder();

    /// `defaultParams`: a new builder, already filled.
    static std::shared_ptr<VLTParamsBuilder> defaultParams();

    /// `merge:`: adds each entry of `params` over the current ones (the merged
    /// value wins). Anything but a JSON object adds nothing.
    void merge(const Json& params);

    /// The key of the one default read for each request, not kept with the device facts.
    static constexpr const char* kNetworkTypeKey = "network_type";

    /// The defaults but kNetworkTypeKey: the app id, the SDK version and the
    /// device facts, as a new builder takes them (what a cache of the defaults
    /// keeps until the facts or the app id change).
    static Json deviceDefaults(const std::optional<std::string>& appId, const VLTDeviceFacts& facts);

    /// `build`: the parameters, a JSON object.
    Json build() const&;
    /// The parameters, moved out of a builder that is no longer needed.
    Json build() &&;

private:
    Json params_;
};

}  // namespace velotra
