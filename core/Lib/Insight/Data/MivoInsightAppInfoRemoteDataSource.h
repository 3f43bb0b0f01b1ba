#pragma once

#include <velotra/core/Lib/Insight/Data/MivoInsightAppInfoDataSource.h>

#include <memory>

namespace velotra {

class QuorelleServiceApi;

/// The app info from the screen service's SDK-init reply.
class MivoInsightAppInfoRemoteDataSource : public MivoInsightAppInfoDataSource {
public:
    /// initWithServiceApi:
    explicit MivoInsightAppInfoRemoteDataSource(std::shared_ptr<QuorelleServiceApi> serviceApi);

    /// A reply that is not a JSON object fails.
    platform::Signal<std::shared_ptr<MivoInsightAppInfo>> getAppInfo(const std::string& unitId) override;

private:
    std::shared_ptr<QuorelleServiceApi> serviceApi_;
};

}  // namespace velotra
