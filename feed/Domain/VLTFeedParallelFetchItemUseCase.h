#pragma once

#include <velotra/feed/Domain/VLTFeedFetchItemUseCaseProtocol.h>
#include <velotra/feed/Domain/VLTFeedItemRepository.h>

#include <memory>

namespace velotra {

/// The tab fetch: the mixed page of every type but shopping and the first
/// shopping page, requested at once.
///
/// Sends 1 when at least one side stored a page. When neither did, it fails
/// with the mixed side's error, else the shopping side's; when neither side
/// failed nor stored, it completes without a value.
class VLTFeedParallelFetchItemUseCase : public VLTFeedFetchItemUseCaseProtocol {
public:
    /// `initWithRepository:` (also `useCaseWithRepository:`)
    explicit VLTFeedParallelFetchItemUseCase(std::shared_ptr<VLTFeedItemRepository> repository)
        : repository_(std::move(repository)) {}

    platform::Signal<int> execute() override;

    const std::shared_ptr<VLTFeedItemRepository>& repository() const { return repository_; }

private:
    std::shared_ptr<VLTFeedItemRepository> repository_;
};

}  // namespace velotra
