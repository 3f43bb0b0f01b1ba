/*
 * Turns an ad-page request into a deferred signal. Nothing is sent until the signal is subscribed,
 * and each subscription sends its own request through the stored request object, with the facade's
 * user profile read at that moment.
 */
#include <velotra/feed/Data/VLTFeedAdRemoteDataSource.h>

#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/core/Velotra.h>

namespace velotra {

VLTFeedAdRemoteDataSource::VLTFeedAdRemoteDataSource(std::string unitId,
                                                     std::shared_ptr<VLTAdRequestProtocol> adRequest)
    : unitId_(std::move(unitId)),
      adRequest_(std::move(adRequest)) {}

platform::Signal<VLTFeedAdResponse> VLTFeedAdRemoteDataSource::loadAds(const std::vector<VLTRevenueType>& revenueTypes,
                                                                       const std::optional<std::string>& cpsCategory,
                                                                       const std::optional<std::string>& cursor) {
    using Result = platform::Signal<VLTFeedAdResponse>;
    // Copies are captured so the deferred work keeps the request and unit id alive without holding
    // on to this source.
    auto request = adRequest_;
    auto unitId = unitId_;
    VLTAdLoaderParams params(std::nullopt, revenueTypes, cpsCategory);
    return Result::defer([request, unitId, params, cursor] {
        Result page;
        request->loadAds(
            unitId, Velotra::sharedInstance()->userProfile(), params, cursor,
            [page, encoded = request->encodesClickUrls(), pooled = request->poolsAds()](
                VLTAdRequestProtocol::AdList ads, std::optional<std::string> next) {
                // Ads are encoded and pooled before the page is sent, so a subscriber never sees a
                // page whose ads are missing from the pool.
                VLTAdLoader::encodeAndPool(ads, Velotra::sharedInstance()->userProfile(), encoded, pooled);
                page.sendValue(VLTFeedAdResponse(std::move(ads), std::move(next)));
            },
            [page](const VLTError& error) { page.fail(error.streamError()); });
        return page;
    });
}

}  // namespace velotra
