#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTAdLoaderParams.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Network/VLTError.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// One page of a unit's native ads from the campaign API.
class VELOTRA_EXPORT VLTAdRequestProtocol {
public:
    using AdList = std::vector<std::shared_ptr<VLTAd>>;
    /// The page's ads in reply order and the cursor of the next page (nil without one).
    using SuccessHandler = std::function<void(AdList ads, std::optional<std::string> cursor)>;
    using FailureHandler = std::function<void(const VLTError& error)>;

    virtual ~VLTAdRequestProtocol() = default;

    /// `loadAdsForUnitId:userProfile:adLoaderParams:cursor:onSuccess:onFailure:`
    /// - loads the page that `cursor` names (the first one when nil or empty).
    /// Each callback is called only when set, on the main queue, never inside
    /// the call.
    virtual void loadAds(const std::string& unitId, const std::shared_ptr<VLTUserProfile>& userProfile,
                         const VLTAdLoaderParams& params, const std::optional<std::string>& cursor,
                         SuccessHandler onSuccess, FailureHandler onFailure) = 0;

    /// Whether the ads it delivers already carry their encoded click URLs
    /// (VLTClickUrlEncoder with the profile given to loadAds, nil where that
    /// fails), so that their receiver only registers them in the pool. No by
    /// default: the receiver encodes them.
    virtual bool encodesClickUrls() const { return false; }

    /// Whether the ads it delivers are already registered in VLTAdPool, so
    /// that their receiver does not register them again. No by default: the
    /// receiver registers them.
    virtual bool poolsAds() const { return false; }
};

}  // namespace velotra
