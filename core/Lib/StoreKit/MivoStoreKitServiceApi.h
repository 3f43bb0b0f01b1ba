#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Lib/StoreKit/MivoStoreKitProduct.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <memory>
#include <string>

namespace velotra {

/// Fetches the attribution parameters behind an ad's store-product URL.
class VELOTRA_EXPORT MivoStoreKitServiceApi {
public:
    virtual ~MivoStoreKitServiceApi() = default;

    /// `getStoreKitProductWithURL:`: a signal of one product (never null);
    /// fails with a platform error.
    virtual platform::Signal<std::shared_ptr<MivoStoreKitProduct>> getStoreKitProduct(const std::string& url) = 0;
};

}  // namespace velotra
