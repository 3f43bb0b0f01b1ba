#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>

#include <cstdint>

namespace velotra {

/// The app's redemption settings as the point service sends them ("app-config").
class VELOTRA_EXPORT MivoPointAppConfig {
public:
    MivoPointAppConfig() = default;
    /// initWithDictionary: "min_redeem_amount", "auto_redeem", "point_rate",
    /// read leniently (absent gives 0 or false).
    explicit MivoPointAppConfig(const Json& dictionary);

    std::int32_t minRedeemAmount() const { return minRedeemAmount_; }
    bool autoRedeem() const { return autoRedeem_; }
    std::int32_t pointRate() const { return pointRate_; }

private:
    std::int32_t minRedeemAmount_ = 0;
    bool autoRedeem_ = false;
    std::int32_t pointRate_ = 0;
};

}  // namespace velotra
