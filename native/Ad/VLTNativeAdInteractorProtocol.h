#pragma once

#include <velotra/core/Ad/Reward/VLTRewardResult.h>
#include <velotra/core/Network/VLTError.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/UI/View.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velotra {

class VLTAd;
class VLTCreative;

/// What a native ad presenter asks of the core: trackers, video metadata,
/// rewards, landing pages, the store sheet, click-state and conversion checks
/// and the landing-transition check. It decides nothing. Called on the main
/// thread; every callback and signal arrives on the main thread.
class VLTNativeAdInteractorProtocol {
public:
    using MetadataCompletion = std::function<void(std::shared_ptr<VLTCreative>, std::optional<VLTError>)>;
    using StartCallback = std::function<void()>;
    using CompleteCallback = std::function<void(VLTRewardResult)>;

    virtual ~VLTNativeAdInteractorProtocol() = default;

    /// `fetchVideoAdMetadata:onComplete:` - the completion gets the creative
    /// and no error, or no creative and the error.
    virtual void fetchVideoAdMetadata(const std::shared_ptr<VLTCreative>& creative, MetadataCompletion onComplete) = 0;
    /// `requestReward:onStart:onComplete:` - claims the ad's reward; onStart when a
    /// claim is sent, onComplete with its result.
    virtual void requestReward(const std::shared_ptr<VLTAd>& ad, StartCallback onStart,
                               CompleteCallback onComplete) = 0;
    /// `requestConversionTrackingWithUrl:impressionTrackableView:` for the
    /// clicked `ad` - the number 0 then completion once the conversion is
    /// confirmed for the user the ad's reward belongs to while that user is
    /// signed in; fails otherwise.
    virtual platform::Signal<int> requestConversionTracking(const std::shared_ptr<VLTAd>& ad,
                                                            const std::optional<std::string>& url,
                                                            const std::shared_ptr<platform::View>& view) = 0;
    virtual void recordImpression(const std::shared_ptr<VLTAd>& ad) = 0;
    virtual void recordClick(const std::shared_ptr<VLTAd>& ad) = 0;
    /// `recordPlayTime:playtime:` - reports the seconds of the ad's video played.
    virtual void recordPlayTime(const std::shared_ptr<VLTAd>& ad, double playtime) = 0;
    /// `openUrl:forAd:` - openUrl with no callbacks.
    virtual void openUrl(const platform::URL& url, const std::shared_ptr<VLTAd>& ad) = 0;
    /// `openUrl:forAd:onStart:onComplete:` - the landing reward manager is
    /// attached with the URL's text, then the launcher opens the same text.
    virtual void openUrl(const platform::URL& url, const std::shared_ptr<VLTAd>& ad, StartCallback onStart,
                         CompleteCallback onComplete) = 0;
    /// `recordClickStateWithURL:` - a GET whose answer nobody waits for.
    virtual void recordClickState(const platform::URL& url) = 0;
    /// `openSkStoreProductWithURL:` - opens the store sheet of the store-product link.
    virtual void openSkStoreProduct(const platform::URL& url) = 0;
    /// `checkLandingTransitionOnImpressionTrackableView:` - one result number.
    virtual platform::Signal<int> checkLandingTransition(const std::shared_ptr<platform::View>& view) = 0;
};

}  // namespace velotra
