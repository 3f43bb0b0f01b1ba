/*
 * Forwards both point queries to the service API, or returns an already-failed signal when no
 * service API was given.
 */
#include <velotra/core/Lib/Point/MivoPointRepositoryImpl.h>

namespace velotra {

namespace {
// Domain MivoPointRepositoryImpl with code 0; both operations use it when serviceApi_ is null.
platform::Error noService() { return platform::Error("MivoPointRepositoryImpl", 0, "no point service"); }
}  // namespace

MivoPointRepositoryImpl::MivoPointRepositoryImpl(std::shared_ptr<MivoPointServiceApi> serviceApi)
    : serviceApi_(std::move(serviceApi)) {}

platform::Signal<std::int64_t> MivoPointRepositoryImpl::getBalance() {
    if (!serviceApi_) return platform::Signal<std::int64_t>::failure(noService());
    return serviceApi_->getBalance();
}

platform::Signal<MivoPointAppConfig> MivoPointRepositoryImpl::getAppConfig() {
    if (!serviceApi_) return platform::Signal<MivoPointAppConfig>::failure(noService());
    return serviceApi_->getAppConfig();
}

}  // namespace velotra
