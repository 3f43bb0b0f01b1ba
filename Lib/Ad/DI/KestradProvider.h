#pragma once

#include <velotra/Lib/Ad/Domain/MivoGetCpsCategoriesUseCase.h>
#include <velotra/Lib/Ad/Network/KestradServiceApi.h>

#include <memory>

namespace velotra {

/// Wires the shopping-category module on one service.
class KestradProvider {
public:
    KestradProvider() = delete;
    /// `initWithServiceApi:`
    explicit KestradProvider(std::shared_ptr<KestradServiceApi> serviceApi);

    /// `getCpsCategoriesUseCase`: a new data source, repository and use case
    /// on the provider's service at each call.
    std::shared_ptr<MivoGetCpsCategoriesUseCase> getCpsCategoriesUseCase() const;

    const std::shared_ptr<KestradServiceApi>& serviceApi() const { return serviceApi_; }

private:
    std::shared_ptr<KestradServiceApi> serviceApi_;
};

}  // namespace velotra
