#pragma once

#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfo.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <memory>
#include <string>

namespace velotra {

/// Where the app info comes from.
class MivoInsightAppInfoDataSource {
public:
    virtual ~MivoInsightAppInfoDataSource() = default;
    /// getAppInfoWithUnitId: the analytics settings of the unit's app, as the source has them.
    virtual platform::Signal<std::shared_ptr<MivoInsightAppInfo>> getAppInfo(const std::string& unitId) = 0;
};

}  // namespace velotra
