#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/Domain/VLTFeedItemRepository.h>

#include <cstddef>
#include <memory>

namespace velotra {

/// The reward still to be earned in a list: the sum of the rewards of its
/// ads that are not participated.
class VELOTRAFEED_EXPORT VLTFeedGetAvailableRewardUseCase {
public:
    /// `initWithRepository:` (also `useCaseWithRepository:`)
    explicit VLTFeedGetAvailableRewardUseCase(std::shared_ptr<VLTFeedItemRepository> repository)
        : repository_(std::move(repository)) {}

    /// `execute`: of the repository's current list.
    double execute() const;
    /// `executeWithFeedItems:` - the sum of the rewards of the ads among `items`
    /// that are not participated yet.
    static double execute(const VLTFeedItemList& items);
    /// The same sum over the items from index `from` on (a page appended to
    /// a list already summed).
    static double execute(const VLTFeedItemList& items, std::size_t from);

    const std::shared_ptr<VLTFeedItemRepository>& repository() const { return repository_; }

private:
    std::shared_ptr<VLTFeedItemRepository> repository_;
};

}  // namespace velotra
