#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/core/Network/VLTError.h>
#include <velotra/feed/DI/VLTFeedProvider.h>
#include <velotra/feed/Domain/VLTFeedFetchItemUseCaseProtocol.h>
#include <velotra/feed/Domain/VLTFeedGetAdsCountUseCase.h>
#include <velotra/feed/Domain/VLTFeedGetAvailableRewardUseCase.h>
#include <velotra/feed/VLTFeedConfig.h>
#include <velotra/platform/UI/ViewController.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace velotra {

class VLTFeedViewController;

/// The host's handle on a feed: preloads the first page, builds the feed
/// screen and reads the ad count and the available reward. It owns one
/// provider; every screen it builds shares that provider's list. Main thread.
class VELOTRAFEED_EXPORT VLTFeedHandler {
public:
    using SuccessHandler = std::function<void(int value)>;
    using FailureHandler = std::function<void(const VLTError& error)>;

    /// `initWithConfig:` - a provider made from the configuration.
    explicit VLTFeedHandler(std::shared_ptr<VLTFeedConfig> config);
    /// On a given provider (a null one: made from the configuration).
    VLTFeedHandler(std::shared_ptr<VLTFeedConfig> config, std::shared_ptr<VLTFeedProvider> provider);
    VLTFeedHandler(const VLTFeedHandler&) = delete;
    VLTFeedHandler& operator=(const VLTFeedHandler&) = delete;

    /// `preloadWithOnSuccess:onFailure:` - appends the next page ahead of the
    /// screen. While the handler's screen is on screen (its view loaded and
    /// in a window) and its list holds items: onFailure with code 2, nothing
    /// fetched (VLTFeedViewController::refresh reloads a shown feed); a shown
    /// list that is empty (its first load failed) is loaded, and the screen
    /// shows the page. A stored page: onSuccess(1). In tab mode a side whose
    /// request failed is a failure even when the other side stored its page.
    /// A failure: onFailure
    /// with the request's VLTError (code 0 when it carries none). A fetch
    /// that stores nothing without failing: onFailure with code 4. Each
    /// callback is optional and runs on the main queue, never inside the call.
    void preload(SuccessHandler onSuccess, FailureHandler onFailure);

    /// `populateViewController` - a new feed screen on this handler's
    /// provider, remembered weakly (include
    /// feed/ViewController/VLTFeedViewController.h to use it).
    std::shared_ptr<VLTFeedViewController> populateViewController();

    /// `adsCount`: the ad items of the list now.
    std::uint64_t adsCount() const { return getAdsUseCase_->execute(); }
    /// `availableReward`: the reward still available in the list now.
    double availableReward() const { return getAvailableRewardUseCase_->execute(); }

    const std::shared_ptr<VLTFeedConfig>& config() const { return config_; }
    const std::shared_ptr<VLTFeedProvider>& provider() const { return provider_; }
    std::shared_ptr<VLTFeedViewController> feedViewController() const { return feedViewController_.lock(); }

private:
    std::shared_ptr<VLTFeedConfig> config_;
    std::weak_ptr<VLTFeedViewController> feedViewController_;
    std::shared_ptr<VLTFeedProvider> provider_;
    std::shared_ptr<VLTFeedGetAdsCountUseCase> getAdsUseCase_;
    std::shared_ptr<VLTFeedGetAvailableRewardUseCase> getAvailableRewardUseCase_;
    std::shared_ptr<VLTFeedFetchItemUseCaseProtocol> fetchItemUseCase_;
};

}  // namespace velotra
