#include "feed/VLTFeedHandler.h"

#include "core/Utils/VLTLog.h"
#include "platform/RunLoop/RunLoop.h"

#include <mutex>

namespace velotra {

namespace {

std::mutex& hooksMutex() {
    static std::mutex m;
    return m;
}

VLTFeedHandler::ScreenHooks& hooks() {
    static auto* h = new VLTFeedHandler::ScreenHooks();  // lives for the process
    return *h;
}

VLTFeedHandler::ScreenHooks currentHooks() {
    std::lock_guard lock(hooksMutex());
    return hooks();
}

}  // namespace

void VLTFeedHandler::setScreenHooks(ScreenHooks h) {
    std::lock_guard lock(hooksMutex());
    hooks() = std::move(h);
}

VLTFeedHandler::VLTFeedHandler(std::shared_ptr<VLTFeedConfig> config) : VLTFeedHandler(std::move(config), nullptr) {}

VLTFeedHandler::VLTFeedHandler(std::shared_ptr<VLTFeedConfig> config, std::shared_ptr<VLTFeedProvider> provider)
    : config_(config ? std::move(config) : std::make_shared<VLTFeedConfig>("")),
      provider_(provider ? std::move(provider) : std::make_shared<VLTFeedProvider>(config_)),
      getAdsUseCase_(provider_->getAdsCountUseCase()),
      getAvailableRewardUseCase_(provider_->getAvailableRewardUseCase()),
      fetchItemUseCase_(provider_->fetchItemUseCase()) {}

void VLTFeedHandler::preload(SuccessHandler onSuccess, FailureHandler onFailure) {
    auto fail = [onFailure](VLTError error) {
        if (onFailure) platform::RunLoop::main().post([onFailure, error] { onFailure(error); });
    };
    auto screen = feedViewController_.lock();
    auto isOnScreen = currentHooks().isOnScreen;
    if (screen && isOnScreen && isOnScreen(*screen)) {
        fail(VLTError(VLTErrorCodeInvalidRequest));
        return;
    }
    fetchItemUseCase_->execute().subscribeOutcome(
        [onSuccess](const int& value) {
            if (onSuccess) platform::RunLoop::main().post([onSuccess, value] { onSuccess(value); });
        },
        [fail](const platform::Error& error) { fail(VLTError::fromStreamError(error).value_or(VLTError())); },
        [fail] { fail(VLTError(VLTErrorCodeEmptyResponse)); });
}

std::shared_ptr<platform::ViewController> VLTFeedHandler::populateViewController() {
    auto build = currentHooks().build;
    if (!build) {
        VLTLog("The feed screen is not available: no feed screen was built");
        return nullptr;
    }
    auto screen = build(config_, provider_);
    feedViewController_ = screen;
    return screen;
}

}  // namespace velotra
