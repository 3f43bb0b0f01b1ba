#include <velotra/feed/ViewModel/VLTFeedViewModel.h>

#include <velotra/core/Network/VLTError.h>
#include <velotra/platform/RunLoop/NotificationStream.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace velotra {

std::shared_ptr<VLTFeedViewModel> VLTFeedViewModel::create(
    std::shared_ptr<VLTFeedConfig> config, std::shared_ptr<VLTFeedItemRepository> itemRepository,
    std::shared_ptr<VLTFeedGetAvailableRewardUseCase> getAvailableRewardUseCase,
    std::shared_ptr<VLTFeedFetchItemUseCaseProtocol> fetchItemUseCase) {
    std::shared_ptr<VLTFeedViewModel> model(new VLTFeedViewModel(std::move(config), std::move(itemRepository),
                                                                 std::move(getAvailableRewardUseCase),
                                                                 std::move(fetchItemUseCase)));
    model->start();
    return model;
}

VLTFeedViewModel::VLTFeedViewModel(std::shared_ptr<VLTFeedConfig> config,
                                   std::shared_ptr<VLTFeedItemRepository> itemRepository,
                                   std::shared_ptr<VLTFeedGetAvailableRewardUseCase> getAvailableRewardUseCase,
                                   std::shared_ptr<VLTFeedFetchItemUseCaseProtocol> fetchItemUseCase)
    : config_(std::move(config)),
      itemRepository_(std::move(itemRepository)),
      getAvailableRewardUseCase_(std::move(getAvailableRewardUseCase)),
      fetchItemUseCase_(std::move(fetchItemUseCase)),
      // The work holds the use case weakly: a fetch in flight holds the
      // command, and must not hold the repository through it.
      fetchItemsCommand_([weak = std::weak_ptr<VLTFeedFetchItemUseCaseProtocol>(fetchItemUseCase_)](
                             const platform::Nothing&) {
          auto useCase = weak.lock();
          return useCase ? useCase->execute()
                         : platform::Signal<int>::failure(VLTError(VLTErrorCodeUnknown).streamError());
      }) {
    title_ = config_ && config_->title() ? *config_->title() : "Velotra";
    if (config_ && config_->tabUiEnabled())
        tabTypes_ = config_->homeTabEnabled()
                        ? std::vector<VLTFeedTabType>{VLTFeedTabTypeHome, VLTFeedTabTypeOffersWithHome,
                                                      VLTFeedTabTypeShopping}
                        : std::vector<VLTFeedTabType>{VLTFeedTabTypeOffers, VLTFeedTabTypeShopping};
    else
        tabTypes_ = {VLTFeedTabTypeSingleList};
}

void VLTFeedViewModel::start() {
    auto reward = reward_;
    auto items = itemRepository_->currentItems();
    // A failed fetch may still have stored half of its page (the other tab's
    // side): the reward is that of the list as it is, 0 when it is empty.
    std::weak_ptr<VLTFeedItemRepository> repository = itemRepository_;
    if (!items || items->empty())
        fetchItemsCommand_.execute(platform::Nothing()).subscribe({}, [reward, repository](const platform::Error&) {
            auto repo = repository.lock();
            auto list = repo ? repo->currentItems() : nullptr;
            reward.set(list ? VLTFeedGetAvailableRewardUseCase::execute(*list) : 0.0);
        });

    // The subscription holds the property and the list stream, not this view
    // model; the bag ends it when the view model goes.
    // A list that is the one summed last with a page appended (no notice
    // since) adds the page's sum; anything else is summed whole. Notices come
    // on their posting threads, lists on the main thread.
    struct Summed {
        std::mutex mutex;
        VLTFeedItems list;
        std::uint64_t notice = 0;
        double sum = 0.0;
    };
    auto summed = std::make_shared<Summed>();
    auto noticeCount = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto notices = platform::notificationStream(kVLTAdParticipatedNotification)
                       .map([noticeCount](const platform::Notification&) { return ++*noticeCount; })
                       .startWith(std::uint64_t{0});
    bag_.add(platform::combineLatest(notices, itemRepository_->items())
                 .map([summed](const std::pair<std::uint64_t, VLTFeedItems>& latest) {
                     const auto& [notice, list] = latest;
                     std::lock_guard<std::mutex> lock(summed->mutex);
                     if (!list) {
                         summed->list.reset();
                         return summed->sum = 0.0;
                     }
                     const auto& before = summed->list;
                     if (before && notice == summed->notice && list->size() >= before->size() &&
                         list->commonPrefix(*before) == before->size())
                         summed->sum += VLTFeedGetAvailableRewardUseCase::execute(*list, before->size());
                     else
                         summed->sum = VLTFeedGetAvailableRewardUseCase::execute(*list);
                     summed->list = list;
                     summed->notice = notice;
                     return summed->sum;
                 })
                 .catchTo(0.0)
                 .subscribe([reward](const double& value) { reward.set(value); }));
}

void VLTFeedViewModel::refresh() {
    itemRepository_->reset();
    fetchItemsCommand_.execute(platform::Nothing()).subscribe({});
}

}  // namespace velotra
