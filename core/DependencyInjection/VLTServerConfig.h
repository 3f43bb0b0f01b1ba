#pragma once

#include <VelotraExport.h>

#include <cstdint>
#include <memory>

namespace velotra {

/// Which servers the kit talks to: 2 production, 1 staging, 0 development
/// (any other value is treated as development).
class VELOTRA_EXPORT VLTServerConfig {
public:
    static constexpr std::int32_t kProduction = 2;
    static constexpr std::int32_t kStaging = 1;
    static constexpr std::int32_t kDevelopment = 0;

    /// `initWithEnvironment:`
    explicit VLTServerConfig(std::int32_t env) : env_(env) {}

    /// `productionConfig`, `stagingConfig`, `devConfig`: a new configuration each.
    static std::shared_ptr<VLTServerConfig> productionConfig();
    static std::shared_ptr<VLTServerConfig> stagingConfig();
    static std::shared_ptr<VLTServerConfig> devConfig();

    std::int32_t env() const { return env_; }

private:
    const std::int32_t env_;
};

}  // namespace velotra
