#pragma once

#include <velotra/core/Lib/Point/MivoPointAppConfig.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <cstdint>

namespace velotra {

/// The point service: the user's balance and the app's redemption settings.
/// Both signals fail with a platform error.
class MivoPointServiceApi {
public:
    virtual ~MivoPointServiceApi() = default;

    /// `getBalance`: the user's points.
    virtual platform::Signal<std::int64_t> getBalance() = 0;
    /// `getAppConfig`: the app's redemption settings.
    virtual platform::Signal<MivoPointAppConfig> getAppConfig() = 0;
};

}  // namespace velotra
