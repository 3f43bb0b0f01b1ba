/*
 * Passes an app-info request for a unit to the repository and returns the repository's signal as
 * it is.
 */
#include <velotra/core/Lib/Insight/Domain/MivoInsightGetAppInfoUseCase.h>

#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfoRepository.h>

namespace velotra {

MivoInsightGetAppInfoUseCase::MivoInsightGetAppInfoUseCase(std::shared_ptr<MivoInsightAppInfoRepository> repository)
    : repository_(std::move(repository)) {}

platform::Signal<std::shared_ptr<MivoInsightAppInfo>> MivoInsightGetAppInfoUseCase::execute(
    const std::string& unitId) {
    return repository_->fetchAppInfo(unitId);
}

}  // namespace velotra
