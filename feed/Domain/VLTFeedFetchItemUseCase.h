#pragma once

#include <velotra/feed/Domain/VLTFeedFetchItemUseCaseProtocol.h>
#include <velotra/feed/Domain/VLTFeedItemRepository.h>

#include <memory>

namespace velotra {

/// The single-list fetch: one mixed page of ads of every type and articles.
class VLTFeedFetchItemUseCase : public VLTFeedFetchItemUseCaseProtocol {
public:
    /// `initWithRepository:` (also `useCaseWithRepository:`)
    explicit VLTFeedFetchItemUseCase(std::shared_ptr<VLTFeedItemRepository> repository)
        : repository_(std::move(repository)) {}

    /// The repository's fetchItems, its failures passed on unchanged.
    platform::Signal<int> execute() override { return repository_->fetchItems(); }

    const std::shared_ptr<VLTFeedItemRepository>& repository() const { return repository_; }

private:
    std::shared_ptr<VLTFeedItemRepository> repository_;
};

}  // namespace velotra
