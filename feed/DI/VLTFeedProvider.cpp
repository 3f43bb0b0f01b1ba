/*
 * Builds one feed's object graph. The constructor normalises the configuration and takes each data
 * source from the host's Sources, or from the kit provider (read from VelotraInternal at
 * construction) for null members. It then creates the item repository once. The getters build a
 * new use case or view model on every call, and all of them share that repository and config, so
 * fetched items and cursors live in the repository rather than in what the getters return.
 */
#include <velotra/feed/DI/VLTFeedProvider.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>

#include <velotra/feed/Data/VLTFeedAdRemoteDataSource.h>
#include <velotra/feed/Data/VLTFeedArticleRemoteDataSource.h>
#include <velotra/feed/Data/VLTFeedItemRepositoryImpl.h>
#include <velotra/feed/Domain/VLTFeedFetchItemUseCase.h>
#include <velotra/feed/Domain/VLTFeedParallelFetchItemUseCase.h>

namespace velotra {

// Works on a mutable copy so the caller's config is untouched. With tab UI and home tab both on,
// articles are forced on; any other combination leaves articlesEnabled as it was.
std::shared_ptr<VLTFeedConfig> VLTFeedProvider::applyRuleToConfig(const VLTFeedConfig& config) {
    auto copy = config.mutableCopy();
    if (copy->tabUiEnabled() && copy->homeTabEnabled()) copy->setArticlesEnabled(true);
    return copy;
}

VLTFeedProvider::VLTFeedProvider(const std::shared_ptr<VLTFeedConfig>& config)
    : VLTFeedProvider(config, Sources()) {}

// A null config falls back to a blank VLTFeedConfig that goes through the same rule, so config_ is
// never null and every step below reads the normalised copy.
VLTFeedProvider::VLTFeedProvider(const std::shared_ptr<VLTFeedConfig>& config, Sources sources)
    : kit_(VelotraInternal::sharedInstance()->provider()),
      config_(config ? applyRuleToConfig(*config) : applyRuleToConfig(VLTFeedConfig(""))) {
    const auto& unitId = config_->unitId();
    auto adRequest = sources.adRequest ? std::move(sources.adRequest) : kit_->adRequest();
    auto adSource = std::make_shared<VLTFeedAdRemoteDataSource>(unitId, std::move(adRequest));
    std::shared_ptr<VLTFeedArticleDataSource> articleSource;
    // Checked on the normalised config: with articles off the article source stays null, and the
    // repository then leaves the article cursor out of mixed fetches.
    if (config_->articlesEnabled()) {
        auto articleRequest = sources.articleRequest ? std::move(sources.articleRequest) : kit_->articleRequest();
        articleSource = std::make_shared<VLTFeedArticleRemoteDataSource>(unitId, std::move(articleRequest),
                                                                         config_->articleCategories());
    }
    auto unitManager = sources.unitManager ? std::move(sources.unitManager)
                                           : VLTUnitManager::managerForUnitId(unitId, kit_->unitUseCase());
    itemRepository_ = VLTFeedItemRepositoryImpl::create(std::move(adSource), std::move(articleSource),
                                                        std::move(unitManager));
}

std::shared_ptr<VLTFeedGetAdsCountUseCase> VLTFeedProvider::getAdsCountUseCase() const {
    return std::make_shared<VLTFeedGetAdsCountUseCase>(itemRepository_);
}

std::shared_ptr<VLTFeedGetAvailableRewardUseCase> VLTFeedProvider::getAvailableRewardUseCase() const {
    return std::make_shared<VLTFeedGetAvailableRewardUseCase>(itemRepository_);
}

std::shared_ptr<VLTFeedFetchItemUseCaseProtocol> VLTFeedProvider::fetchItemUseCase() const {
    if (config_->tabUiEnabled()) return std::make_shared<VLTFeedParallelFetchItemUseCase>(itemRepository_);
    return std::make_shared<VLTFeedFetchItemUseCase>(itemRepository_);
}

std::shared_ptr<MivoGetCpsCategoriesUseCase> VLTFeedProvider::getCpsCategoriesUseCase() const {
    return kit_->getCpsCategoriesUseCase();
}

std::shared_ptr<VLTFeedViewModel> VLTFeedProvider::feedViewModel() const {
    return VLTFeedViewModel::create(config_, itemRepository_, getAvailableRewardUseCase(), fetchItemUseCase());
}

}  // namespace velotra
