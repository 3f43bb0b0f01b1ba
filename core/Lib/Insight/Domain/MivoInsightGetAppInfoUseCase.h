/*
 * Declares the use case that fetches a unit's app info; it holds a shared repository, so the
 * repository lives at least as long as the use case, and execute returns the repository's signal.
 */
#pragma once

#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfo.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <memory>
#include <string>

namespace velotra {

class MivoInsightAppInfoRepository;

class MivoInsightGetAppInfoUseCase {
public:
    /// initWithRepository:
    explicit MivoInsightGetAppInfoUseCase(std::shared_ptr<MivoInsightAppInfoRepository> repository);
    /// executeWithUnitId: the repository's app info of the unit.
    platform::Signal<std::shared_ptr<MivoInsightAppInfo>> execute(const std::string& unitId);

private:
    std::shared_ptr<MivoInsightAppInfoRepository> repository_;
};

}  // namespace velotra
