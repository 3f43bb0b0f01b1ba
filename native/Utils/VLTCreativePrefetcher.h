#pragma once

#include <velotra/core/Models/VLTCreative.h>

#include <memory>
#include <vector>

namespace velotra {

/// Warms the image cache for a list of creatives. Nothing in the kit calls
/// it; hosts may.
class VLTCreativePrefetcher {
public:
    VLTCreativePrefetcher() = delete;
    /// `initWithCreatives:` - kept strongly.
    explicit VLTCreativePrefetcher(std::vector<std::shared_ptr<VLTCreative>> creatives);

    /// `prefetch` - for each creative in order its icon, image and overlay
    /// image URL (those present and convertible), handed to the shared image
    /// loader's prefetch in one list.
    void prefetch() const;

    const std::vector<std::shared_ptr<VLTCreative>>& creatives() const { return creatives_; }

private:
    std::vector<std::shared_ptr<VLTCreative>> creatives_;
};

}  // namespace velotra
