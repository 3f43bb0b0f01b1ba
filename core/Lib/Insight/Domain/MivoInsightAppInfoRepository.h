#pragma once

#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfo.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <memory>
#include <string>

namespace velotra {

class MivoInsightAppInfoRepository {
public:
    virtual ~MivoInsightAppInfoRepository() = default;
    /// fetchAppInfoWithUnitId: the analytics settings of the unit's app.
    virtual platform::Signal<std::shared_ptr<MivoInsightAppInfo>> fetchAppInfo(const std::string& unitId) = 0;
};

}  // namespace velotra
