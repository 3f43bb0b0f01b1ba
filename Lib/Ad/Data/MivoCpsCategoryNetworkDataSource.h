#pragma once

#include <velotra/Lib/Ad/Data/MivoCpsCategoryDataSource.h>
#include <velotra/Lib/Ad/Network/KestradServiceApi.h>

#include <memory>

namespace velotra {

/// The shopping categories from the campaign API.
class MivoCpsCategoryNetworkDataSource : public MivoCpsCategoryDataSource {
public:
    MivoCpsCategoryNetworkDataSource() = delete;
    /// `initWithServiceApi:`
    explicit MivoCpsCategoryNetworkDataSource(std::shared_ptr<KestradServiceApi> serviceApi);

    /// `loadCpsCategories`: the service's getCpsCategories.
    platform::Signal<Json> loadCpsCategories() override;

    const std::shared_ptr<KestradServiceApi>& serviceApi() const { return serviceApi_; }

private:
    std::shared_ptr<KestradServiceApi> serviceApi_;
};

}  // namespace velotra
