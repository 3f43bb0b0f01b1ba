#pragma once

#include <VelotraExport.h>

#include "core/Lib/Insight/Domain/MivoInsightAppInfo.h"
#include "platform/Foundation/OneShotSignal.h"

#include <memory>
#include <string>

namespace velotra {

class VELOTRA_EXPORT MivoInsightAppInfoRepository {
public:
    virtual ~MivoInsightAppInfoRepository() = default;
    /// fetchAppInfoWithUnitId:
    virtual platform::Signal<std::shared_ptr<MivoInsightAppInfo>> fetchAppInfo(const std::string& unitId) = 0;
};

}  // namespace velotra
