/*
 * Builds the category chain on demand: each getCpsCategoriesUseCase call wraps the shared service
 * in a new network data source, then a repository over it, then a use case over that.
 */
#include <velotra/Lib/Ad/DI/KestradProvider.h>

#include <velotra/Lib/Ad/Data/MivoCpsCategoryNetworkDataSource.h>
#include <velotra/Lib/Ad/Data/MivoCpsCategoryRepositoryImpl.h>

namespace velotra {

KestradProvider::KestradProvider(std::shared_ptr<KestradServiceApi> serviceApi) : serviceApi_(std::move(serviceApi)) {}

std::shared_ptr<MivoGetCpsCategoriesUseCase> KestradProvider::getCpsCategoriesUseCase() const {
    auto dataSource = std::make_shared<MivoCpsCategoryNetworkDataSource>(serviceApi_);
    auto repository = std::make_shared<MivoCpsCategoryRepositoryImpl>(std::move(dataSource));
    return std::make_shared<MivoGetCpsCategoriesUseCase>(std::move(repository));
}

}  // namespace velotra
