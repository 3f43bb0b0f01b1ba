#pragma once

#include <velotra/feed/Domain/VLTFeedFetchItemUseCaseProtocol.h>
#include <velotra/feed/Domain/VLTFeedItemRepository.h>

#include <memory>

namespace velotra {

/// The tab fetch: the mixed page of every type but shopping and the first
/// shopping page, requested at once.
///
/// Fails with the error of a side whose request failed (the mixed side's
/// first), also when the other side stored its page, which stays in the
/// list. Otherwise sends 1 when at least one side stored a page; when neither
/// did, fails with the empty-page error (code 4), or completes without a
/// value when neither side had one.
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
