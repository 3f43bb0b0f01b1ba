#pragma once

#include <velotra/core/Ad/VLTAdRequestProtocol.h>
#include <velotra/feed/Data/VLTFeedAdDataSource.h>

#include <memory>
#include <string>

namespace velotra {

/// Ad pages from the campaign API through the core's ad request. Every ad of
/// a page has its click URL encoded (nil when encoding fails) with the
/// facade's current user profile and is registered in VLTAdPool, in reply
/// order, before the page is sent. The kit's request object builds and
/// encodes the page off the main thread, with the profile the request went
/// out with; the source then only pools it.
class VLTFeedAdRemoteDataSource : public VLTFeedAdDataSource {
public:
    /// On the given request object (not null; the feed's provider hands in
    /// the core's when the host gave none).
    VLTFeedAdRemoteDataSource(std::string unitId, std::shared_ptr<VLTAdRequestProtocol> adRequest);

    const std::string& unitId() const { return unitId_; }
    const std::shared_ptr<VLTAdRequestProtocol>& adRequest() const { return adRequest_; }

    /// Sends `loadAdsForUnitId:userProfile:adLoaderParams:cursor:...` with no
    /// size, the revenue types and category given, and the facade's current
    /// profile, when subscribed.
    platform::Signal<VLTFeedAdResponse> loadAds(const std::vector<VLTRevenueType>& revenueTypes,
                                                const std::optional<std::string>& cpsCategory,
                                                const std::optional<std::string>& cursor) override;

private:
    std::string unitId_;
    std::shared_ptr<VLTAdRequestProtocol> adRequest_;
};

}  // namespace velotra
