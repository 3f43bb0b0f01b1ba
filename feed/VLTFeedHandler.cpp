/*
 * Wraps a configuration and a provider for the host. preload runs the provider's fetch use case
 * and turns its three outcomes into the host's callbacks, each posted to the main run loop.
 * populateViewController builds screens and remembers the latest one weakly, so preload can tell
 * whether a shown list is in the way.
 */
#include <velotra/feed/VLTFeedHandler.h>

#include <velotra/feed/ViewController/VLTFeedViewController.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Window.h>

namespace velotra {

VLTFeedHandler::VLTFeedHandler(std::shared_ptr<VLTFeedConfig> config) : VLTFeedHandler(std::move(config), nullptr) {}

// Members initialise in declaration order: config_, then provider_, then the use cases, and these
// initialisers depend on that order. provider_ reads config_ because config has already been moved
// from.
VLTFeedHandler::VLTFeedHandler(std::shared_ptr<VLTFeedConfig> config, std::shared_ptr<VLTFeedProvider> provider)
    : config_(config ? std::move(config) : std::make_shared<VLTFeedConfig>("")),
      provider_(provider ? std::move(provider) : std::make_shared<VLTFeedProvider>(config_)),
      getAdsUseCase_(provider_->getAdsCountUseCase()),
      getAvailableRewardUseCase_(provider_->getAvailableRewardUseCase()),
      fetchItemUseCase_(provider_->fetchItemUseCase()) {}

void VLTFeedHandler::preload(SuccessHandler onSuccess, FailureHandler onFailure) {
    auto fail = [onFailure](VLTError error) {
        // Posting keeps the failure out of the preload call itself, even for the refusal below.
        if (onFailure) platform::RunLoop::main().post([onFailure, error] { onFailure(error); });
    };
    // A page appended under the reader's eyes would move the list; a screen
    // that shows nothing (its first load failed) takes the page instead.
    auto screen = feedViewController_.lock();
    auto items = provider_->itemRepository()->currentItems();
    if (screen && screen->isViewLoaded() && screen->viewIfLoaded()->window() && items && !items->empty()) {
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

std::shared_ptr<VLTFeedViewController> VLTFeedHandler::populateViewController() {
    auto screen = VLTFeedViewController::create(config_, provider_);
    // A later call replaces this; the handler never keeps a screen alive.
    feedViewController_ = screen;
    return screen;
}

}  // namespace velotra
