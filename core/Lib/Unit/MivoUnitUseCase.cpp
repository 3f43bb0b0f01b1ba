/*
 * Passes unit-setting requests to the service API given at construction. With a null service, each
 * call fails at once with a MivoUnitUseCase error and sends nothing.
 */
#include <velotra/core/Lib/Unit/MivoUnitUseCase.h>

namespace velotra {

MivoUnitUseCase::MivoUnitUseCase(std::shared_ptr<MivoUnitServiceApi> serviceApi)
    : serviceApi_(std::move(serviceApi)) {}

platform::Signal<MivoUnitSetting> MivoUnitUseCase::getUnitSetting(const std::string& unitId) const {
    if (!serviceApi_)
        return platform::Signal<MivoUnitSetting>::failure(
            platform::Error("MivoUnitUseCase", 0, "no unit service"));
    return serviceApi_->getUnitSetting(unitId);
}

}  // namespace velotra
