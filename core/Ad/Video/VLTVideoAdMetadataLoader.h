#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/VLTCreative.h>
#include <velotra/core/Network/VLTError.h>

#include <functional>
#include <memory>

namespace velotra {

/// Loads a video creative's metadata and stores it on the creative. Used on
/// the main thread.
class VELOTRA_EXPORT VLTVideoAdMetadataLoader {
public:
    /// `initWithVideoCreative:`
    explicit VLTVideoAdMetadataLoader(std::shared_ptr<VLTCreative> creative) : creative_(std::move(creative)) {}
    VLTVideoAdMetadataLoader() = delete;

    const std::shared_ptr<VLTCreative>& creative() const { return creative_; }

    /// `loadMetadataWithOnSuccess:onFailure:` - runs VLTVideoAdMetadataRequest
    /// for the creative; on success sets the creative's `videoAdMetadata`
    /// (through its setter) before onSuccess runs; on failure the creative keeps
    /// what it had. Both callbacks are optional.
    void loadMetadata(std::function<void()> onSuccess, std::function<void(const VLTError&)> onFailure) const;

private:
    std::shared_ptr<VLTCreative> creative_;
};

}  // namespace velotra
