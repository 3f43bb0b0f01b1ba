#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/Unit/MivoUnitSetting.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <string>

namespace velotra {

/// The campaign API's unit settings.
class VELOTRA_EXPORT MivoUnitServiceApi {
public:
    virtual ~MivoUnitServiceApi() = default;

    /// `getUnitSettingWithUnitId:`: the settings of one unit; fails with a
    /// platform error.
    virtual platform::Signal<MivoUnitSetting> getUnitSetting(const std::string& unitId) = 0;
};

}  // namespace velotra
