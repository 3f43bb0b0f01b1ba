/*
 * Assembles the default parameters of a request. The constructor takes the app id, SDK version and
 * cached device facts through deviceDefaults, then adds the network type, which is read fresh for
 * each builder. merge lays a caller's object over these values, and build hands back the result,
 * copied or moved.
 */
#include <velotra/core/Network/VLTParamsBuilder.h>

#include <velotra/core/Network/VLTRequestHooks.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Utils/VLTDeviceInfo.h>

namespace velotra {

VLTParamsBuilder::VLTParamsBuilder()
    : params_(deviceDefaults(VLTCurrentAppId(), *VLTDeviceInfo::cachedFacts())) {
    params_[kNetworkTypeKey] = VLTDeviceInfo::networkType();
}

Json VLTParamsBuilder::deviceDefaults(const std::optional<std::string>& appId, const VLTDeviceFacts& facts) {
    Json params = Json::object();
    // Skips absent values, so a missing fact leaves its key out entirely rather than storing null.
    auto put = [&params](const char* key, const std::optional<std::string>& value) {
        if (value) params[key] = *value;
    };
    put("app_id", appId);
    put("sdk_version", std::string(VLT_SDK_VERSION));
    put("carrier", facts.carrier);
    put("mccMnc", facts.mccMnc);
    put("language", facts.language);
    put("locale", facts.locale);
    put("timezone", facts.timezone);
    put("user_agent", facts.userAgent);
    put("device_name", facts.modelIdentifier);
    put("device_os", facts.osVersion);
    put("resolution", facts.screenResolution);
    return params;
}

std::shared_ptr<VLTParamsBuilder> VLTParamsBuilder::defaultParams() {
    return std::make_shared<VLTParamsBuilder>();
}

void VLTParamsBuilder::merge(const Json& params) {
    // Anything other than an object adds nothing. For a key already present, the merged value
    // replaces the old one.
    if (!params.is_object()) return;
    for (auto it = params.begin(); it != params.end(); ++it) params_[it.key()] = it.value();
}

Json VLTParamsBuilder::build() const& {
    return params_;
}

// Called on an rvalue builder: moves the parameters out instead of copying them.
Json VLTParamsBuilder::build() && {
    return std::move(params_);
}

}  // namespace velotra
