#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Media/VastAdsManager.h>

#include <cstddef>
#include <memory>
#include <string>

namespace velotra::platform {

class View;
class ViewController;
class VastAdsLoader;

/// Where an ad shows: a container view inside a controller's view (both weak).
class VELOTRAPLATFORM_EXPORT VastAdDisplayContainer {
public:
    VastAdDisplayContainer(const std::shared_ptr<View>& adContainer, const std::shared_ptr<ViewController>& controller)
        : adContainer_(adContainer), controller_(controller) {}
    std::shared_ptr<View> adContainer() const { return adContainer_.lock(); }
    std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }

private:
    std::weak_ptr<View> adContainer_;
    std::weak_ptr<ViewController> controller_;
};

/// A request made from a VAST document given as the ads response. The
/// document is shared, never copied: a player that loads its ad again hands
/// every request the same text. No document reads as an empty one.
struct VELOTRAPLATFORM_EXPORT VastAdsRequest {
    std::shared_ptr<const std::string> adsResponse;
    std::shared_ptr<VastAdDisplayContainer> displayContainer;
};

/// What an ads loader tells its delegate (held weakly), on the main thread.
class VELOTRAPLATFORM_EXPORT VastAdsLoaderDelegate {
public:
    virtual ~VastAdsLoaderDelegate() = default;
    virtual void adsLoaderLoadedAds(VastAdsLoader& loader, const std::shared_ptr<VastAdsManager>& manager) = 0;
    virtual void adsLoaderFailed(VastAdsLoader& loader, const VastAdError& error) = 0;
};

/// Turns a VAST document into an ads manager. The document is read with
/// VastReader (nothing fetched: a wrapper is a load error; bounded in size
/// and depth); the answer, a manager or the reader's error, reaches the
/// delegate on a later main-queue turn, never inside requestAds. A document
/// over kReadOnMainThreadBytes is read on the background queue, so that it
/// does not hold up the main thread; a smaller one on the main thread; one
/// over the reader's bound is refused by its size. The loader holds a
/// document only while it reads it: nothing of a past request is kept. Main
/// thread only.
class VELOTRAPLATFORM_EXPORT VastAdsLoader : public std::enable_shared_from_this<VastAdsLoader> {
public:
    /// The largest document read on the main thread, as for replies.
    static constexpr std::size_t kReadOnMainThreadBytes = 64 * 1024;

    void setDelegate(std::weak_ptr<VastAdsLoaderDelegate> delegate) { delegate_ = std::move(delegate); }
    /// `requestAdsWithRequest:` - reads the request's document; the delegate hears
    /// the loaded ads or the error on the main queue, never inside this call.
    void requestAds(const VastAdsRequest& request);
    /// How many requests it was given.
    std::size_t requestCount() const { return requestCount_; }

private:
    std::weak_ptr<VastAdsLoaderDelegate> delegate_;
    std::size_t requestCount_ = 0;
};

}  // namespace velotra::platform
