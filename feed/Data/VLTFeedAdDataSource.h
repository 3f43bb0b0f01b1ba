#pragma once

#include <velotra/core/Models/VLTRevenueTypeMap.h>
#include <velotra/feed/Data/VLTFeedAdResponse.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// Where the feed's ad pages come from.
class VLTFeedAdDataSource {
public:
    virtual ~VLTFeedAdDataSource() = default;

    /// `loadAdsWithRevenueTypes:cpsCategory:cursor:` - a cold signal of one
    /// page: the request goes out when it is subscribed. Empty revenue types
    /// ask for every type; a nil or empty cursor asks for the first page.
    /// Fails with the request's VLTError as a stream error.
    virtual platform::Signal<VLTFeedAdResponse> loadAds(const std::vector<VLTRevenueType>& revenueTypes,
                                                        const std::optional<std::string>& cpsCategory,
                                                        const std::optional<std::string>& cursor) = 0;
};

}  // namespace velotra
