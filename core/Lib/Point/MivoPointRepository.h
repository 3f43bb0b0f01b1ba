#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Point/MivoPointAppConfig.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <cstdint>

namespace velotra {

/// The point data one level above the service API; both signals fail with a
/// platform error.
class VELOTRA_EXPORT MivoPointRepository {
public:
    virtual ~MivoPointRepository() = default;

    virtual platform::Signal<std::int64_t> getBalance() = 0;
    virtual platform::Signal<MivoPointAppConfig> getAppConfig() = 0;
};

}  // namespace velotra
