#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Point/MivoPointAppConfig.h>

#include <cstdint>

namespace velotra {

/// The app's point redemption settings, as the host receives them from
/// Velotra::getPointConfig.
class VELOTRA_EXPORT VLTPointConfig {
public:
    /// initWithMivoPointAppConfig:
    explicit VLTPointConfig(const MivoPointAppConfig& config)
        : minRedeemAmount_(config.minRedeemAmount()),
          autoRedeem_(config.autoRedeem()),
          pointRate_(config.pointRate()) {}

    /// transformFromMivoAppPointConfig: the host's copy of the service's settings.
    static VLTPointConfig transformFromMivoAppPointConfig(const MivoPointAppConfig& config) {
        return VLTPointConfig(config);
    }

    std::int32_t minRedeemAmount() const { return minRedeemAmount_; }
    bool autoRedeem() const { return autoRedeem_; }
    std::int32_t pointRate() const { return pointRate_; }

private:
    std::int32_t minRedeemAmount_;
    bool autoRedeem_;
    std::int32_t pointRate_;
};

}  // namespace velotra
