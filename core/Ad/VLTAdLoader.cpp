/*
 * Runs a unit's ad loads. Every public load narrows down to the params-and-cursor overload. That
 * overload takes a new request object from the factory and asks it for a page. On reply it stores
 * the next cursor, encodes and pools the ads where the request has not, clears isLoading, and
 * calls back. The cursor is read and written only under the mutex.
 */
#include <velotra/core/Ad/VLTAdLoader.h>

#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/Ad/VLTClickUrlEncoder.h>

namespace velotra {

// create() is the composition root's (core/DependencyInjection/VelotraInternalDefaults.cpp).

VLTAdLoader::VLTAdLoader(Passkey, std::string unitId, RequestFactory requestFactory, VLTHostFacts hostFacts)
    : unitId_(std::move(unitId)), requestFactory_(std::move(requestFactory)), hostFacts_(std::move(hostFacts)) {}

std::optional<std::string> VLTAdLoader::cursor() const {
    std::lock_guard lock(mutex_);
    return cursor_;
}

void VLTAdLoader::setCursor(std::optional<std::string> cursor) {
    std::lock_guard lock(mutex_);
    cursor_ = std::move(cursor);
}

void VLTAdLoader::loadAd(AdHandler onSuccess, FailureHandler onFailure) {
    loadAds(
        1,
        [onSuccess](AdList ads) {
            // Only the page's first ad is passed on. An empty page never reaches this point,
            // because the full load turns it into a failure.
            if (onSuccess && !ads.empty()) onSuccess(ads.front());
        },
        std::move(onFailure));
}

void VLTAdLoader::loadAds(std::uint64_t size, AdsHandler onSuccess, FailureHandler onFailure) {
    // The cursor is cleared before sending, so if this load fails, a following loadNextAds starts
    // at the first page rather than from an older cursor.
    setCursor(std::nullopt);
    loadAds(size, std::nullopt, std::move(onSuccess), std::move(onFailure));
}

void VLTAdLoader::loadNextAds(std::uint64_t size, AdsHandler onSuccess, FailureHandler onFailure) {
    // Reads the stored cursor once, at call time; when none is stored, the first page is loaded.
    loadAds(size, cursor(), std::move(onSuccess), std::move(onFailure));
}

void VLTAdLoader::loadAds(std::uint64_t size, const std::optional<std::string>& cursor, AdsHandler onSuccess,
                          FailureHandler onFailure) {
    // Only the size is set; the other two params are left empty.
    loadAds(VLTAdLoaderParams(size, {}, std::nullopt), cursor, std::move(onSuccess), std::move(onFailure));
}

void VLTAdLoader::loadAds(const VLTAdLoaderParams& params, AdsHandler onSuccess, FailureHandler onFailure) {
    loadAds(params, std::nullopt, std::move(onSuccess), std::move(onFailure));
}

void VLTAdLoader::loadAds(const VLTAdLoaderParams& params, const std::optional<std::string>& cursor,
                          AdsHandler onSuccess, FailureHandler onFailure) {
    isLoading_ = true;
    std::shared_ptr<VLTUserProfile> profile = hostFacts_.userProfile();
    // Capturing self in both callbacks keeps the loader alive until the reply is handled.
    // shared_from_this requires the loader to be owned by a shared_ptr already, as create returns
    // it.
    auto self = shared_from_this();
    auto request = adRequest();
    // Whether this request encodes click URLs or pools ads itself is read now, so the reply
    // handler skips that work instead of repeating it.
    const bool encoded = request->encodesClickUrls();
    const bool pooled = request->poolsAds();
    request->loadAds(
        unitId_, profile, params, cursor,
        [self, encoded, pooled, profile, onSuccess, onFailure](AdList ads, std::optional<std::string> next) {
            // The cursor is stored before the empty check, so an empty page still moves it, to
            // nullopt when the reply has none.
            self->setCursor(std::move(next));
            encodeAndPool(ads, profile, encoded, pooled);
            self->isLoading_ = false;
            if (ads.empty()) {
                if (onFailure) onFailure(VLTError(VLTErrorCodeEmptyResponse));
                return;
            }
            if (onSuccess) onSuccess(std::move(ads));
        },
        [self, onFailure](const VLTError& error) {
            // A failed request leaves the cursor as it was, so loadNextAds asks for the same page
            // again.
            self->isLoading_ = false;
            if (onFailure) onFailure(error);
        });
}

std::shared_ptr<VLTAdRequestProtocol> VLTAdLoader::adRequest() const {
    return requestFactory_();
}

void VLTAdLoader::encodeClickUrls(const AdList& ads, const std::shared_ptr<VLTUserProfile>& userProfile) {
    // The user key is computed once from the profile, and every ad on the page gets the same one.
    const VLTUserKey user = VLTUserKey::of(userProfile);
    for (const auto& ad : ads) {
        if (!ad) continue;
        ad->setUser(user);
        const auto& creative = ad->creative();
        creative->setEncodedClickUrl(VLTClickUrlEncoder(creative->clickUrl(), ad, userProfile).encode());
    }
}

void VLTAdLoader::encodeAndPool(const AdList& ads, const std::shared_ptr<VLTUserProfile>& userProfile,
                                bool clickUrlsEncoded, bool pooled) {
    if (!clickUrlsEncoded) encodeClickUrls(ads, userProfile);
    // When the request already registered the ads, registering them again is skipped.
    if (pooled) return;
    for (const auto& ad : ads) VLTAdPool::registerAd(ad);
}

}  // namespace velotra
