/*
 * Builds configurations and guards the app-group id with the mutex, since it is the one mutable
 * string; the other fields are fixed or atomic.
 */
#include <velotra/core/VLTConfig.h>

namespace velotra {

VLTConfig::VLTConfig(std::string appId, VLTEnvironment environment, bool logging)
    : appId_(std::move(appId)), environment_(environment), logging_(logging) {}

// VLTEnvironment{environment} keeps any number as it is: 2 is not Production, so it later reads as
// the beta page.
VLTConfig::VLTConfig(std::string appId, std::int32_t environment, bool logging)
    : VLTConfig(std::move(appId), VLTEnvironment{environment}, logging) {}

VLTConfig::VLTConfig(std::string appId) : VLTConfig(std::move(appId), VLTEnvironment::Production, false) {}

std::optional<std::string> VLTConfig::appGroupId() const {
    std::lock_guard lock(mutex_);
    return appGroupId_;
}

void VLTConfig::setAppGroupId(std::optional<std::string> appGroupId) {
    std::lock_guard lock(mutex_);
    appGroupId_ = std::move(appGroupId);
}

}  // namespace velotra
