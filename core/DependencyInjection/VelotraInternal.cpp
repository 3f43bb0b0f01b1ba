#include <velotra/core/DependencyInjection/VelotraInternal.h>

#include <velotra/core/Lib/KestradBrowser/KestradBrowser.h>
#include <velotra/core/Network/VLTAuthTokenSource.h>
#include <velotra/core/Network/VLTRequestHooks.h>
#include <velotra/core/Utils/VLTBinding.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Utils/VLTLog.h>

#include <algorithm>
#include <atomic>
#include <exception>

namespace velotra {
namespace {
std::atomic<VelotraInternal*>& made() {
    static std::atomic<VelotraInternal*> instance{nullptr};
    return instance;
}

VLTBinding<VelotraInternal::HostConfigurationSource>& hostConfigurationSource() {
    static auto* source = new VLTBinding<VelotraInternal::HostConfigurationSource>();  // lives for the process
    return *source;
}

std::optional<VelotraInternal::HostConfiguration> hostConfiguration() {
    auto source = hostConfigurationSource().get();
    return source ? source() : std::nullopt;
}
}  // namespace

// The browser's screens read the facts from the hub, which makes itself on
// first use; they are bound there as soon as the kit has its facade or its
// internal instance, whichever comes first (binding them again changes nothing).
VelotraInternal::VelotraInternal() : provider_(makeProvider()) {
    KestradBrowser::bindHostFacts(hostFacts());
}

void VelotraInternal::bindHostConfiguration(HostConfigurationSource source) {
    hostConfigurationSource().bind(std::move(source));
    KestradBrowser::bindHostFacts(hostFacts());
}

VLTHostFacts VelotraInternal::hostFacts() {
    return VLTHostFacts(
        []() -> std::shared_ptr<VLTUserProfile> {
            try {
                return sharedInstance()->authManager()->userProfile();
            } catch (const std::exception& e) {
                VLTLog(std::string("No user profile: ") + e.what());
                return nullptr;
            }
        },
        []() -> std::optional<std::string> {
            auto configuration = hostConfiguration();
            return configuration ? std::optional<std::string>(configuration->appId) : std::nullopt;
        },
        []() -> std::optional<std::string> {
            auto configuration = hostConfiguration();
            if (configuration && !configuration->productionInquiryPage) return std::string(INQUIRY_URL_BETA);
            return sharedInstance()->provider()->serviceUrlProvider()->getInquiryServiceUrl();
        });
}

std::shared_ptr<VelotraInternal> VelotraInternal::sharedInstance() {
    static const std::shared_ptr<VelotraInternal> instance = [] {
        std::shared_ptr<VelotraInternal> created(new VelotraInternal());
        made().store(created.get());
        return created;
    }();
    return instance;
}

std::shared_ptr<VelotraInternal> VelotraInternal::sharedIfMade() {
    return made().load() ? sharedInstance() : nullptr;
}

std::shared_ptr<VLTProvider> VelotraInternal::makeProvider() {
    std::optional<std::string> appGroupId;
    if (auto configuration = hostConfiguration()) appGroupId = std::move(configuration->appGroupId);
    auto provider = std::make_shared<VLTProvider>(std::move(appGroupId), hostFacts());
    // The request layer reads the token through this provider's current auth
    // manager (setServerConfig may replace it).
    VLTSetAuthTokenSource([weak = std::weak_ptr<VLTProvider>(provider)]() -> std::optional<std::string> {
        auto p = weak.lock();
        if (!p) return std::nullopt;
        auto manager = p->authManager();
        return manager ? manager->getAuthToken() : std::nullopt;
    });
    // The kit's own origins are those of the service addresses in use, which
    // setServerConfig may switch to staging or development.
    VLTSetServiceOriginCheck([weak = std::weak_ptr<VLTProvider>(provider)](const std::string& origin) {
        auto p = weak.lock();
        if (!p) return false;
        auto urls = p->serviceUrlProvider();
        const auto& origins = urls->serviceOrigins();
        return std::find(origins.begin(), origins.end(), origin) != origins.end();
    });
    return provider;
}

std::shared_ptr<VLTProvider> VelotraInternal::provider() const {
    std::lock_guard lock(mutex_);
    if (!provider_) provider_ = makeProvider();
    return provider_;
}

std::shared_ptr<VLTAuthManager> VelotraInternal::authManager() const {
    return provider()->authManager();
}

}  // namespace velotra
