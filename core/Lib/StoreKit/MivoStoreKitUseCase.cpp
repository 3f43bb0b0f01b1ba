/*
 * Passes product requests through to the service API.
 */
#include <velotra/core/Lib/StoreKit/MivoStoreKitUseCase.h>

namespace velotra {

MivoStoreKitUseCase::MivoStoreKitUseCase(std::shared_ptr<MivoStoreKitServiceApi> serviceApi)
    : serviceApi_(std::move(serviceApi)) {}

platform::Signal<std::shared_ptr<MivoStoreKitProduct>> MivoStoreKitUseCase::getStoreKitProduct(
    const std::string& url) const {
    // Without a service API the caller still gets a signal, already failed, rather than null.
    if (!serviceApi_) {
        return platform::Signal<std::shared_ptr<MivoStoreKitProduct>>::failure(
            platform::Error("MivoStoreKitUseCase", 0, "no service API"));
    }
    return serviceApi_->getStoreKitProduct(url);
}

}  // namespace velotra
