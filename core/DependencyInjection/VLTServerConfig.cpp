#include <velotra/core/DependencyInjection/VLTServerConfig.h>

namespace velotra {

std::shared_ptr<VLTServerConfig> VLTServerConfig::productionConfig() {
    return std::make_shared<VLTServerConfig>(kProduction);
}

std::shared_ptr<VLTServerConfig> VLTServerConfig::stagingConfig() {
    return std::make_shared<VLTServerConfig>(kStaging);
}

std::shared_ptr<VLTServerConfig> VLTServerConfig::devConfig() {
    return std::make_shared<VLTServerConfig>(kDevelopment);
}

}  // namespace velotra
