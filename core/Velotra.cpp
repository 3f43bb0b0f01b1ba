/*
 * Keeps the facade's configuration, preference and launcher behind one mutex, swaps each one whole
 * under the lock, and hands readers the shared_ptr current at that moment. The shared instance is
 * built once and binds the kit's host-configuration source to itself. initializeWithConfig also
 * installs the request layer's app-id source. Both sources read the configuration at each call
 * rather than copying it.
 */
#include <velotra/core/Velotra.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Launcher/VLTDefaultLauncher.h>
#include <velotra/core/Network/VLTRequestHooks.h>
#include <velotra/core/Utils/VLTLog.h>

#include <utility>

namespace velotra {

Velotra::Velotra()
    : userPreference_(std::make_shared<VLTUserPreference>(VLTAutoPlayTypeDefault)),
      launcher_(std::make_shared<VLTDefaultLauncher>()) {}

std::shared_ptr<Velotra> Velotra::sharedInstance() {
    // A function-local static, so its initialisation runs once even when the first calls are
    // concurrent.
    static const std::shared_ptr<Velotra> instance = [] {
        std::shared_ptr<Velotra> facade(new Velotra());
        // The kit below reads the configuration held here, as it is at each read.
        VelotraInternal::bindHostConfiguration(
            [weak = std::weak_ptr<Velotra>(facade)]() -> std::optional<VelotraInternal::HostConfiguration> {
                auto self = weak.lock();
                auto config = self ? self->config() : nullptr;
                if (!config) return std::nullopt;
                // Only environment 1 counts as production here; 0 or any other number gives false.
                return VelotraInternal::HostConfiguration{config->appId(), config->appGroupId(),
                                                          config->environment() == VLTEnvironment::Production};
            });
        return facade;
    }();
    return instance;
}

void Velotra::initializeWithConfig(std::shared_ptr<VLTConfig> config) {
    auto facade = sharedInstance();
    std::shared_ptr<VLTConfig> old;
    {
        // The gate changes under the same lock, so that it always matches the
        // configuration stored last.
        std::lock_guard lock(facade->mutex_);
        VLTSetLoggingEnabled(config && config->logging());
        // The previous configuration moves into old, which outlives the block, so it is released
        // after the lock is dropped.
        old = std::exchange(facade->config_, std::move(config));
    }
    // The request layer reads the app id of the configuration current at each call.
    VLTSetAppIdSource([]() -> std::optional<std::string> {
        auto current = sharedInstance()->config();
        return current ? std::optional<std::string>(current->appId()) : std::nullopt;
    });
}

void Velotra::setUserPreference(std::shared_ptr<VLTUserPreference> preference) {
    auto facade = sharedInstance();
    std::shared_ptr<VLTUserPreference> old;
    std::lock_guard lock(facade->mutex_);
    // old is declared before the lock guard, so it is destroyed after the unlock and the previous
    // preference is released outside the lock.
    old = std::exchange(facade->userPreference_, std::move(preference));
}

void Velotra::setLauncher(std::shared_ptr<VLTLauncher> launcher) {
    // Null is replaced before the lock is taken, which keeps launcher() non-null.
    if (!launcher) launcher = std::make_shared<VLTDefaultLauncher>();
    auto facade = sharedInstance();
    std::shared_ptr<VLTLauncher> old;
    std::lock_guard lock(facade->mutex_);
    old = std::exchange(facade->launcher_, std::move(launcher));
}

std::shared_ptr<VLTConfig> Velotra::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

std::shared_ptr<VLTUserPreference> Velotra::userPreference() const {
    std::lock_guard lock(mutex_);
    return userPreference_;
}

std::shared_ptr<VLTLauncher> Velotra::launcher() const {
    std::lock_guard lock(mutex_);
    return launcher_;
}

VLTAutoPlayType Velotra::autoplayType() const {
    auto preference = userPreference();
    return preference ? preference->autoplayType() : VLTAutoPlayTypeDefault;
}

}  // namespace velotra
