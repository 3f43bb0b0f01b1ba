#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Ad/VLTAdRequestProtocol.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTAdLoaderParams.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Network/VLTError.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// Loads a unit's native ads page by page, following the server's cursor.
/// Every ad it hands out has its click URL encoded (VLTClickUrlEncoder, nil
/// when that fails) and is registered in VLTAdPool.
///
/// Each load takes the current user profile once (from the host facts it was
/// made with), asks the provider's adRequest for the page and, on success,
/// first stores the reply's
/// cursor (nil included), then encodes and pools every ad in reply order (the
/// kit's request object builds, encodes and pools the page off the main
/// thread, so the loader only hands it on). A
/// non-empty page goes to onSuccess; an empty one fails with code 4. A failed
/// request passes its VLTError on and leaves the cursor as it was. Without a
/// user profile nothing is sent and the load fails with code 2.
///
/// Callbacks are optional (an empty one is not called) and arrive on the main
/// queue, never inside the call. A load in flight keeps its loader alive until
/// its reply has been handled. `isLoading` is informational: nothing refuses a
/// second load, and overlapping replies each replace the cursor as they arrive.
class VELOTRA_EXPORT VLTAdLoader : public std::enable_shared_from_this<VLTAdLoader> {
public:
    using AdList = std::vector<std::shared_ptr<VLTAd>>;
    using AdHandler = std::function<void(std::shared_ptr<VLTAd> ad)>;
    using AdsHandler = std::function<void(AdList ads)>;
    using FailureHandler = std::function<void(const VLTError& error)>;

    /// Makes the request object of each load: a new one on every call.
    using RequestFactory = std::function<std::shared_ptr<VLTAdRequestProtocol>()>;

    /// `initWithUnitId:`. Loads go through `requestFactory`; without one (the
    /// default), through the kit's provider's adRequest, bound when the loader
    /// is made. Tests hand in a fake.
    static std::shared_ptr<VLTAdLoader> create(std::string unitId, RequestFactory requestFactory = {});

    VLTAdLoader() = delete;
    VLTAdLoader(const VLTAdLoader&) = delete;
    VLTAdLoader& operator=(const VLTAdLoader&) = delete;

    const std::string& unitId() const { return unitId_; }
    bool isLoading() const { return isLoading_.load(); }
    /// The cursor of the last successful reply; nil before it and after a reply without one.
    std::optional<std::string> cursor() const;

    /// `loadAdWithOnSuccess:onFailure:` - a page of size 1; onSuccess gets its ad.
    void loadAd(AdHandler onSuccess, FailureHandler onFailure);
    /// `loadAdsWithSize:onSuccess:onFailure:` - clears the cursor, loads the first page.
    void loadAds(std::uint64_t size, AdsHandler onSuccess, FailureHandler onFailure);
    /// `loadNextAdsWithSize:onSuccess:onFailure:` - loads with the stored cursor
    /// (the first page again once a reply came without one).
    void loadNextAds(std::uint64_t size, AdsHandler onSuccess, FailureHandler onFailure);
    /// `loadAdsWithSize:cursor:onSuccess:onFailure:` - params of that size only.
    void loadAds(std::uint64_t size, const std::optional<std::string>& cursor, AdsHandler onSuccess,
                 FailureHandler onFailure);
    /// `loadAdsWithParams:onSuccess:onFailure:` - no cursor; the stored one is not cleared first.
    void loadAds(const VLTAdLoaderParams& params, AdsHandler onSuccess, FailureHandler onFailure);
    /// `loadAdsWithParams:cursor:onSuccess:onFailure:` - the load itself.
    void loadAds(const VLTAdLoaderParams& params, const std::optional<std::string>& cursor, AdsHandler onSuccess,
                 FailureHandler onFailure);

    /// `adRequest`: a new request object on every call, from the factory the
    /// loader was made with.
    std::shared_ptr<VLTAdRequestProtocol> adRequest() const;

    /// What a loader does with each page it receives, in reply order: encodes
    /// each ad's click URL with `userProfile` into its creative's
    /// `encodedClickUrl` (nil when encoding fails), unless `clickUrlsEncoded`
    /// (the request encodes them itself: encodesClickUrls()), then registers
    /// the ad in VLTAdPool, unless `pooled` (the request registered them:
    /// poolsAds()). For other code that loads ads through a request object.
    static void encodeAndPool(const AdList& ads, const std::shared_ptr<VLTUserProfile>& userProfile,
                              bool clickUrlsEncoded = false, bool pooled = false);

    /// Encodes each ad's click URL with `userProfile` into its creative's
    /// `encodedClickUrl` (nil when encoding fails), and makes the ads that
    /// profile's user's (VLTAd::user). Any thread; the ads are not shared with
    /// another thread yet.
    static void encodeClickUrls(const AdList& ads, const std::shared_ptr<VLTUserProfile>& userProfile);

private:
    struct Passkey {};

public:
    VLTAdLoader(Passkey, std::string unitId, RequestFactory requestFactory, VLTHostFacts hostFacts);

private:
    void setCursor(std::optional<std::string> cursor);

    const std::string unitId_;
    const RequestFactory requestFactory_;
    const VLTHostFacts hostFacts_;
    std::atomic<bool> isLoading_{false};
    mutable std::mutex mutex_;
    std::optional<std::string> cursor_;
};

}  // namespace velotra
