#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/core/Ad/VLTAdRequestProtocol.h>
#include <velotra/core/Article/VLTArticleRequestProtocol.h>
#include <velotra/core/Unit/VLTUnitManager.h>
#include <velotra/feed/Domain/VLTFeedFetchItemUseCaseProtocol.h>
#include <velotra/feed/Domain/VLTFeedGetAdsCountUseCase.h>
#include <velotra/feed/Domain/VLTFeedGetAvailableRewardUseCase.h>
#include <velotra/feed/Domain/VLTFeedItemRepository.h>
#include <velotra/feed/VLTFeedConfig.h>
#include <velotra/feed/ViewModel/VLTFeedViewModel.h>

#include <memory>

namespace velotra {

class MivoGetCpsCategoriesUseCase;
class VLTProvider;

/// Wires one feed: a normalised copy of the configuration, the data sources
/// and the item repository (built once), and new use cases and screen view
/// models on that repository. It is the feed's composition root: what the
/// host leaves out comes from the kit's own provider, taken when the feed's
/// provider is made and handed to the parts it builds.
class VELOTRAFEED_EXPORT VLTFeedProvider {
public:
    /// What the feed's data comes from; a null member means the core's own
    /// (the provider's ad and article requests, `managerForUnitId:`).
    struct Sources {
        std::shared_ptr<VLTAdRequestProtocol> adRequest;
        std::shared_ptr<VLTArticleRequestProtocol> articleRequest;
        std::shared_ptr<VLTUnitManager> unitManager;
    };

    /// `initWithConfig:`
    explicit VLTFeedProvider(const std::shared_ptr<VLTFeedConfig>& config);
    VLTFeedProvider(const std::shared_ptr<VLTFeedConfig>& config, Sources sources);
    VLTFeedProvider(const VLTFeedProvider&) = delete;
    VLTFeedProvider& operator=(const VLTFeedProvider&) = delete;

    /// `applyRuleToConfig:` - a copy of `config` in which tab UI and home tab
    /// both on turn articles on.
    static std::shared_ptr<VLTFeedConfig> applyRuleToConfig(const VLTFeedConfig& config);

    /// The normalised copy.
    const std::shared_ptr<VLTFeedConfig>& config() const { return config_; }
    const std::shared_ptr<VLTFeedItemRepository>& itemRepository() const { return itemRepository_; }

    // A new object on every call.
    std::shared_ptr<VLTFeedGetAdsCountUseCase> getAdsCountUseCase() const;
    std::shared_ptr<VLTFeedGetAvailableRewardUseCase> getAvailableRewardUseCase() const;
    /// The tab fetch when the tab UI is on, else the single-list fetch.
    std::shared_ptr<VLTFeedFetchItemUseCaseProtocol> fetchItemUseCase() const;
    std::shared_ptr<VLTFeedViewModel> feedViewModel() const;
    /// The shopping tab's categories use case, on the kit's provider.
    std::shared_ptr<MivoGetCpsCategoriesUseCase> getCpsCategoriesUseCase() const;

private:
    std::shared_ptr<VLTProvider> kit_;
    std::shared_ptr<VLTFeedConfig> config_;
    std::shared_ptr<VLTFeedItemRepository> itemRepository_;
};

}  // namespace velotra
