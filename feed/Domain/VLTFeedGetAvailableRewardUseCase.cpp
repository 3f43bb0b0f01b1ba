/*
 * Sums the rewards of the ads not yet participated in, over the repository's current list or over
 * a given list from some index on.
 */
#include <velotra/feed/Domain/VLTFeedGetAvailableRewardUseCase.h>

namespace velotra {

double VLTFeedGetAvailableRewardUseCase::execute() const {
    auto items = repository_->currentItems();
    // A missing current list has nothing to sum, so the reward is 0.
    return items ? execute(*items) : 0.0;
}

double VLTFeedGetAvailableRewardUseCase::execute(const VLTFeedItemList& items) { return execute(items, 0); }

// A `from` at or past the list's end skips the loop and gives 0.0; null entries and articles add
// nothing.
double VLTFeedGetAvailableRewardUseCase::execute(const VLTFeedItemList& items, std::size_t from) {
    double sum = 0.0;
    for (std::size_t i = from; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item && item->isAd() && !item->ad()->isParticipated()) sum += item->ad()->reward();
    }
    return sum;
}

}  // namespace velotra
