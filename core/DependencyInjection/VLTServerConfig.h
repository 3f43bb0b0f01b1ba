#pragma once

#include <velotra/VelotraExport.h>

#include <cstdint>
#include <memory>

namespace velotra {

/// The server configuration's numbering of environments: 2 production,
/// 1 staging, 0 development; any other value (VLTServerEnvironment{5}) is
/// treated as development. A type of its own: the configuration's environment
/// (VLTEnvironment, where 1 is production) numbers them differently, and one
/// cannot be passed where the other is meant.
enum class VLTServerEnvironment : std::int32_t {
    Development = 0,
    Staging = 1,
    Production = 2,
};

/// Which servers the kit talks to.
class VELOTRA_EXPORT VLTServerConfig {
public:
    static constexpr VLTServerEnvironment kProduction = VLTServerEnvironment::Production;
    static constexpr VLTServerEnvironment kStaging = VLTServerEnvironment::Staging;
    static constexpr VLTServerEnvironment kDevelopment = VLTServerEnvironment::Development;

    /// `initWithEnvironment:`
    explicit VLTServerConfig(VLTServerEnvironment env) : env_(env) {}

    /// `productionConfig`, `stagingConfig`, `devConfig`: a new configuration each.
    static std::shared_ptr<VLTServerConfig> productionConfig();
    static std::shared_ptr<VLTServerConfig> stagingConfig();
    static std::shared_ptr<VLTServerConfig> devConfig();

    VLTServerEnvironment env() const { return env_; }

private:
    const VLTServerEnvironment env_;
};

}  // namespace velotra
