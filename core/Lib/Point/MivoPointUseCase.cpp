#include <velotra/core/Lib/Point/MivoPointUseCase.h>

namespace velotra {

namespace {
platform::Error noRepository() { return platform::Error("MivoPointUseCase", 0, "no point repository"); }
}  // namespace

MivoPointUseCase::MivoPointUseCase(std::shared_ptr<MivoPointRepository> repository)
    : repository_(std::move(repository)) {}

platform::Signal<std::int64_t> MivoPointUseCase::getBalance() const {
    if (!repository_) return platform::Signal<std::int64_t>::failure(noRepository());
    return repository_->getBalance();
}

platform::Signal<MivoPointAppConfig> MivoPointUseCase::getAppConfig() const {
    if (!repository_) return platform::Signal<MivoPointAppConfig>::failure(noRepository());
    return repository_->getAppConfig();
}

}  // namespace velotra
