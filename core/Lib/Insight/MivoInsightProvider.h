#pragma once

#include <velotra/VelotraExport.h>

#include <memory>
#include <mutex>

namespace velotra {

class MivoInsight;
class MivoInsightConfig;
class MivoInsightGetAppInfoUseCase;
class MivoInsightSaveEventUseCase;
class MivoInsightServiceApi;
class QuorelleServiceApi;

/// Wires the analytics module and hands out its facade. The host builds it
/// once, with its configuration and the two service clients:
///
///     auto screen = std::make_shared<QuorelleServiceApiVLTRequestImpl>(VLTRequest::requestWithBaseUrl(screenUrl));
///     auto upload = MivoInsightServiceApiVLTRequestImpl::create(VLTRequest::requestWithBaseUrl(eventUrl));
///     auto config = MivoInsightConfig::config(appVersion, "unit-id", "insight.db");
///     MivoInsightProvider provider(config, upload, screen);
///     provider.mivoInsight()->trackEvent("type", "name");
///
/// Building it opens the database and sends the SDK-init request. The chain
/// under the facade (database, store, app info, scheduling) is built once; it
/// lives while the provider, the facade or the save use case is held, and no
/// ownership cycle keeps it alive longer.
class VELOTRA_EXPORT MivoInsightProvider {
public:
    /// initWithConfig:insightServiceApi:quorelleServiceApi:
    MivoInsightProvider(std::shared_ptr<MivoInsightConfig> config, std::shared_ptr<MivoInsightServiceApi> insightServiceApi,
                        std::shared_ptr<QuorelleServiceApi> quorelleServiceApi);

    /// The facade built with the provider.
    std::shared_ptr<MivoInsight> mivoInsight() const { return insight_; }

    /// The save use case on the module's one chain (the same object on every call).
    std::shared_ptr<MivoInsightSaveEventUseCase> saveEventUseCase();

    /// A new app-info chain on the screen-service client.
    std::shared_ptr<MivoInsightGetAppInfoUseCase> getAppInfoUseCase();

private:
    std::shared_ptr<MivoInsightConfig> config_;
    std::shared_ptr<MivoInsightServiceApi> insightServiceApi_;
    std::shared_ptr<QuorelleServiceApi> quorelleServiceApi_;
    std::mutex mutex_;
    std::shared_ptr<MivoInsightSaveEventUseCase> saveEventUseCase_;
    std::shared_ptr<MivoInsight> insight_;
};

}  // namespace velotra
