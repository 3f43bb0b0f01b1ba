#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/Domain/VLTFeedItemRepository.h>

#include <cstdint>
#include <memory>

namespace velotra {

/// How many ad items the list holds now.
class VELOTRAFEED_EXPORT VLTFeedGetAdsCountUseCase {
public:
    /// `initWithRepository:` (also `useCaseWithRepository:`)
    explicit VLTFeedGetAdsCountUseCase(std::shared_ptr<VLTFeedItemRepository> repository)
        : repository_(std::move(repository)) {}

    std::uint64_t execute() const;

    const std::shared_ptr<VLTFeedItemRepository>& repository() const { return repository_; }

private:
    std::shared_ptr<VLTFeedItemRepository> repository_;
};

}  // namespace velotra
