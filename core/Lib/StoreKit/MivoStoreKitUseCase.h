#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/StoreKit/MivoStoreKitServiceApi.h>

#include <memory>
#include <string>

namespace velotra {

/// What the native ad interactor runs to get the store sheet's parameters of
/// an app-install ad.
class VELOTRA_EXPORT MivoStoreKitUseCase {
public:
    MivoStoreKitUseCase() = delete;
    /// `initWithServiceApi:`
    explicit MivoStoreKitUseCase(std::shared_ptr<MivoStoreKitServiceApi> serviceApi);

    /// `getStoreKitProductWithURL:`: forwards to the service.
    platform::Signal<std::shared_ptr<MivoStoreKitProduct>> getStoreKitProduct(const std::string& url) const;

    const std::shared_ptr<MivoStoreKitServiceApi>& serviceApi() const { return serviceApi_; }

private:
    std::shared_ptr<MivoStoreKitServiceApi> serviceApi_;
};

}  // namespace velotra
