#pragma once

#include <velotra/core/Models/VLTAd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// One page of ads and the server's cursor of the next page (nil without one).
class VLTFeedAdResponse {
public:
    using AdList = std::vector<std::shared_ptr<VLTAd>>;

    /// `initWithAds:cursor:` (also `responseWithAds:cursor:`)
    VLTFeedAdResponse(AdList ads, std::optional<std::string> cursor)
        : ads_(std::move(ads)), cursor_(std::move(cursor)) {}

    const AdList& ads() const { return ads_; }
    const std::optional<std::string>& cursor() const { return cursor_; }

private:
    AdList ads_;
    std::optional<std::string> cursor_;
};

}  // namespace velotra
