/*
 * Counts the ad items in the repository's current list, skipping null entries; a missing list
 * counts as 0.
 */
#include <velotra/feed/Domain/VLTFeedGetAdsCountUseCase.h>

namespace velotra {

std::uint64_t VLTFeedGetAdsCountUseCase::execute() const {
    std::uint64_t count = 0;
    if (auto items = repository_->currentItems())
        for (const auto& item : *items)
            if (item && item->isAd()) ++count;
    return count;
}

}  // namespace velotra
