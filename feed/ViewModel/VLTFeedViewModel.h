#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/Domain/VLTFeedFetchItemUseCaseProtocol.h>
#include <velotra/feed/Domain/VLTFeedGetAvailableRewardUseCase.h>
#include <velotra/feed/Domain/VLTFeedItemRepository.h>
#include <velotra/feed/VLTFeedConfig.h>
#include <velotra/native/Ad/VLTAdParticipatedNotification.h>
#include <velotra/feed/ViewModel/VLTFeedViewType.h>
#include <velotra/platform/Foundation/Command.h>
#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/Foundation/Property.h>

#include <memory>
#include <string>
#include <vector>

namespace velotra {

/// The feed screen's own model: title, tabs, the first fetch and the reward
/// still available in the list.
///
/// At creation it fetches once when the list is empty (a preloaded list is
/// shown as it is); a failure of that fetch sets the reward to 0. The reward
/// is recomputed at once, on every published list and on every participation
/// notice (any sender, on the posting thread); the observation ends with the
/// view model.
class VELOTRAFEED_EXPORT VLTFeedViewModel {
public:
    /// `initWithConfig:itemRepository:getAvailableRewardUseCase:fetchItemUseCase:`
    static std::shared_ptr<VLTFeedViewModel> create(std::shared_ptr<VLTFeedConfig> config,
                                                    std::shared_ptr<VLTFeedItemRepository> itemRepository,
                                                    std::shared_ptr<VLTFeedGetAvailableRewardUseCase> getAvailableRewardUseCase,
                                                    std::shared_ptr<VLTFeedFetchItemUseCaseProtocol> fetchItemUseCase);

    VLTFeedViewModel(const VLTFeedViewModel&) = delete;
    VLTFeedViewModel& operator=(const VLTFeedViewModel&) = delete;

    /// `refresh`: empties the list (rewinding the cursors) and fetches the
    /// first page; a failure leaves the list empty.
    void refresh();

    const std::string& title() const { return title_; }
    const std::vector<VLTFeedTabType>& tabTypes() const { return tabTypes_; }
    const std::shared_ptr<VLTFeedConfig>& config() const { return config_; }
    const std::shared_ptr<VLTFeedItemRepository>& itemRepository() const { return itemRepository_; }
    /// The available reward: 0 at first, then each new value.
    const platform::Property<double>& reward() const { return reward_; }
    /// The first fetch and refreshes, one run at a time.
    const platform::Command<platform::Nothing, int>& fetchItemsCommand() const { return fetchItemsCommand_; }

private:
    VLTFeedViewModel(std::shared_ptr<VLTFeedConfig> config, std::shared_ptr<VLTFeedItemRepository> itemRepository,
                     std::shared_ptr<VLTFeedGetAvailableRewardUseCase> getAvailableRewardUseCase,
                     std::shared_ptr<VLTFeedFetchItemUseCaseProtocol> fetchItemUseCase);
    void start();

    std::shared_ptr<VLTFeedConfig> config_;
    std::shared_ptr<VLTFeedItemRepository> itemRepository_;
    std::shared_ptr<VLTFeedGetAvailableRewardUseCase> getAvailableRewardUseCase_;
    std::shared_ptr<VLTFeedFetchItemUseCaseProtocol> fetchItemUseCase_;
    platform::Command<platform::Nothing, int> fetchItemsCommand_;
    std::string title_;
    std::vector<VLTFeedTabType> tabTypes_;
    platform::Property<double> reward_{0.0};
    platform::DisposableBag bag_;
};

}  // namespace velotra
