#include "core/DependencyInjection/VLTProvider.h"

#include "core/Auth/VLTAuthRequest.h"
#include "core/Lib/Unit/MivoUnitServiceApiVLTRequestImpl.h"

namespace velotra {

namespace {
std::shared_ptr<platform::KeyValueStore> openStore(const std::optional<std::string>& appGroupId) {
    return appGroupId ? platform::KeyValueStore::suite(*appGroupId) : platform::KeyValueStore::standard();
}
}  // namespace

VLTProvider::VLTProvider(std::optional<std::string> appGroupId)
    : userDefaults_(openStore(appGroupId)), services_(buildServices(VLTServerConfig::productionConfig())) {}

VLTProvider::Services VLTProvider::buildServices(std::shared_ptr<VLTServerConfig> config) const {
    Services s;
    s.urls = std::make_shared<VLTServiceUrlProvider>(std::move(config));
    s.authProvider = std::make_shared<MivoAuthProvider>(userDefaults_,
                                                        VLTRequest::requestWithBaseUrl(s.urls->getAuthServiceUrl()));
    s.authManager = VLTAuthManager::create(makeAuthRequest(*s.urls), s.authProvider->getAuthUseCase());
    s.pointProvider =
        std::make_shared<MivoPointProvider>(VLTRequest::requestWithBaseUrl(s.urls->getPointServiceUrl()));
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

void VLTProvider::setServerConfig(std::shared_ptr<VLTServerConfig> config) {
    Services next = buildServices(std::move(config));
    std::lock_guard lock(mutex_);
    std::swap(services_, next);
    // `next` (the old objects) is released after the lock.
}

}  // namespace velotra
