#include "core/Network/VLTParamsBuilder.h"

#include "core/Utils/VLTDeviceInfo.h"
#include "core/VLTConstants.h"
#include "core/Velotra.h"

namespace velotra {

VLTParamsBuilder::VLTParamsBuilder() : params_(Json::object()) {
    auto put = [this](const char* key, const std::optional<std::string>& value) {
        if (value) params_[key] = *value;
    };
    std::optional<std::string> appId;
    if (auto config = Velotra::sharedInstance()->config()) appId = config->appId();
    put("app_id", appId);
    put("sdk_version", std::string(VLT_SDK_VERSION));
    put("carrier", VLTDeviceInfo::carrier());
    put("mccMnc", VLTDeviceInfo::mccMnc());
    put("language", VLTDeviceInfo::language());
    put("locale", VLTDeviceInfo::locale());
    put("timezone", VLTDeviceInfo::timezone());
    put("user_agent", VLTDeviceInfo::userAgent());
    put("device_name", VLTDeviceInfo::modelIdentifier());
    put("device_os", VLTDeviceInfo::osVersion());
    put("resolution", VLTDeviceInfo::screenResolution());
    put("network_type", VLTDeviceInfo::networkType());
}

std::shared_ptr<VLTParamsBuilder> VLTParamsBuilder::defaultParams() {
    return std::make_shared<VLTParamsBuilder>();
}

void VLTParamsBuilder::merge(const Json& params) {
    if (!params.is_object()) return;
    for (auto it = params.begin(); it != params.end(); ++it) params_[it.key()] = it.value();
}

Json VLTParamsBuilder::build() const {
    return params_;
}

}  // namespace velotra
