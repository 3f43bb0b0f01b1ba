#include <velotra/core/DependencyInjection/VelotraInternal.h>

#include <velotra/core/Network/VLTAuthTokenSource.h>
#include <velotra/core/Network/VLTRequestHooks.h>
#include <velotra/core/Velotra.h>

#include <algorithm>
#include <atomic>

namespace velotra {
namespace {
std::atomic<VelotraInternal*>& made() {
    static std::atomic<VelotraInternal*> instance{nullptr};
    return instance;
}
}  // namespace

VelotraInternal::VelotraInternal() : provider_(makeProvider()) {}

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
    if (auto config = Velotra::sharedInstance()->config()) appGroupId = config->appGroupId();
    auto provider = std::make_shared<VLTProvider>(std::move(appGroupId));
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
