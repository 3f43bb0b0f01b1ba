#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Ad/VLTAdRequestProtocol.h>
#include <velotra/core/Article/VLTArticleRequestProtocol.h>
#include <velotra/core/Auth/VLTAuthManager.h>
#include <velotra/core/Auth/VLTAuthRequestProtocol.h>
#include <velotra/core/DependencyInjection/VLTServerConfig.h>
#include <velotra/core/DependencyInjection/VLTServiceUrlProvider.h>
#include <velotra/core/Ad/Reward/VLTRewardRequestProtocol.h>
#include <velotra/core/Lib/Auth/MivoAuthProvider.h>
#include <velotra/core/Lib/Event/MivoCheckStatusUseCase.h>
#include <velotra/core/Lib/Event/MivoEventProvider.h>
#include <velotra/core/Lib/Point/MivoPointProvider.h>
#include <velotra/core/Lib/StoreKit/MivoStoreKitUseCase.h>
#include <velotra/Lib/Ad/Domain/MivoGetCpsCategoriesUseCase.h>
#include <velotra/core/Lib/Unit/MivoUnitUseCase.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/platform/Services/KeyValueStore.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velotra {

/// The core's service locator. It holds the long-lived objects of the kit
/// (the shared store, the service addresses, the auth manager, the auth and
/// point providers) and makes a new request object or use case on every
/// factory call. The composition root (VelotraInternal) makes the one the
/// kit uses and hands it, or its factories, to what it builds.
/// Thread-safe: setServerConfig may replace the service objects while others
/// read them; readers get the objects current at that moment.
class VELOTRA_EXPORT VLTProvider {
public:
    /// Creates the provider: opens the key-value suite named `appGroupId` as
    /// the shared store (the standard store when nil), builds the service
    /// addresses on VLTServerConfig::productionConfig() (reading the
    /// deployment's environment now), then the auth provider on a request on
    /// the auth service address and the shared store, the auth manager on a
    /// new authRequest(), the auth provider's use case and `hostFacts`, and
    /// the point provider on a request on the point service address.
    VLTProvider(std::optional<std::string> appGroupId, VLTHostFacts hostFacts);

    VLTProvider(const VLTProvider&) = delete;
    VLTProvider& operator=(const VLTProvider&) = delete;

    // --- shared objects (the same object on every call) ---------------------

    /// `userDefaults`: the shared store, chosen once at creation.
    std::shared_ptr<platform::KeyValueStore> userDefaults() const { return userDefaults_; }
    std::shared_ptr<VLTServiceUrlProvider> serviceUrlProvider() const;
    std::shared_ptr<MivoAuthProvider> authProvider() const;
    std::shared_ptr<VLTAuthManager> authManager() const;
    std::shared_ptr<MivoPointProvider> pointProvider() const;
    /// The host facts it was made with, for what it makes that reads them.
    const VLTHostFacts& hostFacts() const { return hostFacts_; }

    // --- factories (a new object on every call, each on a new VLTRequest) ----

    /// `authRequest`: a VLTAuthRequest on the version-3 campaign address.
    std::shared_ptr<VLTAuthRequestProtocol> authRequest() const;
    /// `unitUseCase`: a MivoUnitUseCase over a MivoUnitServiceApiVLTRequestImpl
    /// on the campaign address.
    std::shared_ptr<MivoUnitUseCase> unitUseCase() const;

    // Ad supply
    /// `adRequest`: a VLTAdRequest on a new request on the version-3 campaign address.
    std::shared_ptr<VLTAdRequestProtocol> adRequest() const;
    /// `articleRequest`: a VLTArticleRequest on a new request on the version-3 campaign address.
    std::shared_ptr<VLTArticleRequestProtocol> articleRequest() const;

    // Rewards, events and store
    /// `eventProvider`: the event use cases, made once with the provider on
    /// one request without base URL; kept by setServerConfig.
    std::shared_ptr<MivoEventProvider> eventProvider() const { return eventProvider_; }
    /// `rewardRequest`: a VLTRewardRequest on a new request on the campaign address.
    std::shared_ptr<VLTRewardRequestProtocol> rewardRequest() const;
    /// `checkStatusUseCase`: a MivoCheckStatusUseCase on a new request without base URL.
    std::shared_ptr<MivoCheckStatusUseCase> checkStatusUseCase() const;
    /// `storeKitUseCase`: a MivoStoreKitUseCase over a
    /// MivoStoreKitServiceApiVLTRequestImpl on a new request without base URL.
    std::shared_ptr<MivoStoreKitUseCase> storeKitUseCase() const;
    /// `getCpsCategoriesUseCase`: the use case a new KestradProvider builds over a
    /// KestradServiceApiVLTRequestImpl on a new request on the campaign address.
    std::shared_ptr<MivoGetCpsCategoriesUseCase> getCpsCategoriesUseCase() const;

    /// `setServerConfig:`: builds new service addresses on `config` and
    /// rebuilds the auth provider, the auth manager (which holds no profile)
    /// and the point provider on them; the shared store and the facts stay. A null
    /// configuration means production.
    void setServerConfig(std::shared_ptr<VLTServerConfig> config);

private:
    struct Services {
        std::shared_ptr<VLTServiceUrlProvider> urls;
        std::shared_ptr<MivoAuthProvider> authProvider;
        std::shared_ptr<VLTAuthManager> authManager;
        std::shared_ptr<MivoPointProvider> pointProvider;
    };
    Services buildServices(std::shared_ptr<VLTServerConfig> config) const;
    static std::shared_ptr<VLTAuthRequestProtocol> makeAuthRequest(const VLTServiceUrlProvider& urls);

    const std::shared_ptr<platform::KeyValueStore> userDefaults_;
    const VLTHostFacts hostFacts_;
    mutable std::mutex mutex_;
    Services services_;
    // Made after the services (the creation order of the shared objects).
    const std::shared_ptr<MivoEventProvider> eventProvider_ =
        std::make_shared<MivoEventProvider>(VLTRequest::requestWithoutBaseUrl());
};

}  // namespace velotra
