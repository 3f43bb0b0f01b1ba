#include <velotra/core/DependencyInjection/VLTProvider.h>

#include <velotra/core/Ad/VLTAdRequest.h>
#include <velotra/core/Article/VLTArticleRequest.h>
#include <velotra/core/Ad/Reward/VLTRewardRequest.h>
#include <velotra/core/Auth/VLTAuthRequest.h>
#include <velotra/core/Lib/StoreKit/MivoStoreKitServiceApiVLTRequestImpl.h>
#include <velotra/core/Lib/Unit/MivoUnitServiceApiVLTRequestImpl.h>
#include <velotra/Lib/Ad/DI/KestradProvider.h>
#include <velotra/Lib/Ad/Network/KestradServiceApiVLTRequestImpl.h>

namespace velotra {

namespace {
std::shared_ptr<platform::KeyValueStore> openStore(const std::optional<std::string>& appGroupId) {
    return appGroupId ? platform::KeyValueStore::suite(*appGroupId) : platform::KeyValueStore::standard();
}
}  // namespace

VLTProvider::VLTProvider(std::optional<std::string> appGroupId, VLTHostFacts hostFacts)
    : userDefaults_(openStore(appGroupId)),
      hostFacts_(std::move(hostFacts)),
      services_(buildServices(VLTServerConfig::productionConfig())) {}

VLTProvider::Services VLTProvider::buildServices(std::shared_ptr<VLTServerConfig> config) const {
    Services s;
    s.urls = std::make_shared<VLTServiceUrlProvider>(std::move(config));
    s.authProvider = std::make_shared<MivoAuthProvider>(userDefaults_,
                                                        VLTRequest::requestWithBaseUrl(s.urls->getAuthServiceUrl()));
    s.authManager = VLTAuthManager::create(makeAuthRequest(*s.urls), s.authProvider->getAuthUseCase(), hostFacts_);
    s.pointProvider =
        std::make_shared<MivoPointProvider>(VLTRequest::requestWithBaseUrl(s.urls->getPointServiceUrl()), hostFacts_);
    return s;
}

std::shared_ptr<VLTAuthRequestProtocol> VLTProvider::makeAuthRequest(const VLTServiceUrlProvider& urls) {
    return std::make_shared<VLTAuthRequest>(VLTRequest::requestWithBaseUrl(urls.getV3CampaignServiceUrl()));
}

std::shared_ptr<VLTServiceUrlProvider> VLTProvider::serviceUrlProvider() const {
    std::lock_guard lock(mutex_);
    return services_.urls;
}

std::shared_ptr<MivoAuthProvider> VLTProvider::authProvider() const {
    std::lock_guard lock(mutex_);
    return services_.authProvider;
}

std::shared_ptr<VLTAuthManager> VLTProvider::authManager() const {
    std::lock_guard lock(mutex_);
    return services_.authManager;
}

std::shared_ptr<MivoPointProvider> VLTProvider::pointProvider() const {
    std::lock_guard lock(mutex_);
    return services_.pointProvider;
}

std::shared_ptr<VLTAuthRequestProtocol> VLTProvider::authRequest() const {
    return makeAuthRequest(*serviceUrlProvider());
}

std::shared_ptr<MivoUnitUseCase> VLTProvider::unitUseCase() const {
    auto urls = serviceUrlProvider();
    return std::make_shared<MivoUnitUseCase>(std::make_shared<MivoUnitServiceApiVLTRequestImpl>(
        VLTRequest::requestWithBaseUrl(urls->getCampaignServiceUrl())));
}

// MARK: Ad supply

std::shared_ptr<VLTAdRequestProtocol> VLTProvider::adRequest() const {
    return std::make_shared<VLTAdRequest>(
        VLTRequest::requestWithBaseUrl(serviceUrlProvider()->getV3CampaignServiceUrl()),
        [facts = hostFacts_] { return facts.userProfile(); });
}

std::shared_ptr<VLTArticleRequestProtocol> VLTProvider::articleRequest() const {
    return std::make_shared<VLTArticleRequest>(
        VLTRequest::requestWithBaseUrl(serviceUrlProvider()->getV3CampaignServiceUrl()),
        [facts = hostFacts_] { return facts.userProfile(); });
}

// MARK: Rewards, events and store

std::shared_ptr<VLTRewardRequestProtocol> VLTProvider::rewardRequest() const {
    return std::make_shared<VLTRewardRequest>(
        VLTRequest::requestWithBaseUrl(serviceUrlProvider()->getCampaignServiceUrl()));
}

std::shared_ptr<MivoCheckStatusUseCase> VLTProvider::checkStatusUseCase() const {
    return std::make_shared<MivoCheckStatusUseCase>(VLTRequest::requestWithoutBaseUrl());
}

std::shared_ptr<MivoStoreKitUseCase> VLTProvider::storeKitUseCase() const {
    return std::make_shared<MivoStoreKitUseCase>(
        std::make_shared<MivoStoreKitServiceApiVLTRequestImpl>(VLTRequest::requestWithoutBaseUrl()));
}

std::shared_ptr<MivoGetCpsCategoriesUseCase> VLTProvider::getCpsCategoriesUseCase() const {
    return KestradProvider(std::make_shared<KestradServiceApiVLTRequestImpl>(
                               VLTRequest::requestWithBaseUrl(serviceUrlProvider()->getCampaignServiceUrl())))
        .getCpsCategoriesUseCase();
}

void VLTProvider::setServerConfig(std::shared_ptr<VLTServerConfig> config) {
    Services next = buildServices(std::move(config));
    std::lock_guard lock(mutex_);
    std::swap(services_, next);
    // `next` (the old objects) is released after the lock.
}

}  // namespace velotra
