#include <velotra/feed/Domain/VLTFeedGetAvailableRewardUseCase.h>

namespace velotra {

double VLTFeedGetAvailableRewardUseCase::execute() const {
    auto items = repository_->currentItems();
    return items ? execute(*items) : 0.0;
}

double VLTFeedGetAvailableRewardUseCase::execute(const VLTFeedItemList& items) {
    double sum = 0.0;
    for (const auto& item : items)
        if (item && item->isAd() && !item->ad()->isParticipated()) sum += item->ad()->reward();
    return sum;
}

}  // namespace velotra
