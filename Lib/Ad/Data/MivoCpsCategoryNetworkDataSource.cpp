/*
 * Adapts the campaign service to the data-source interface: loading forwards to getCpsCategories,
 * or fails at once (this class's domain, code 0) when the service is null.
 */
#include <velotra/Lib/Ad/Data/MivoCpsCategoryNetworkDataSource.h>

namespace velotra {

MivoCpsCategoryNetworkDataSource::MivoCpsCategoryNetworkDataSource(std::shared_ptr<KestradServiceApi> serviceApi)
    : serviceApi_(std::move(serviceApi)) {}

platform::Signal<Json> MivoCpsCategoryNetworkDataSource::loadCpsCategories() {
    if (!serviceApi_) {
        return platform::Signal<Json>::failure(
            platform::Error("MivoCpsCategoryNetworkDataSource", 0, "no service API"));
    }
    return serviceApi_->getCpsCategories();
}

}  // namespace velotra
