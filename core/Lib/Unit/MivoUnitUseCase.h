#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Unit/MivoUnitServiceApi.h>

#include <memory>
#include <string>

namespace velotra {

/// Fetches a unit's settings.
class VELOTRA_EXPORT MivoUnitUseCase {
public:
    /// `initWithServiceApi:`
    explicit MivoUnitUseCase(std::shared_ptr<MivoUnitServiceApi> serviceApi);

    /// `getUnitSettingWithUnitId:`: forwards to the service API.
    platform::Signal<MivoUnitSetting> getUnitSetting(const std::string& unitId) const;

private:
    std::shared_ptr<MivoUnitServiceApi> serviceApi_;
};

}  // namespace velotra
