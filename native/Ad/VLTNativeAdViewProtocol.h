#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/core/Ad/Reward/VLTRewardResult.h>
#include <velotra/platform/Foundation/URL.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

class VLTAd;

/// What a native ad presenter drives on its view: the media to render and
/// the events to report to the host. Every report names the ad it is about:
/// a presenter kept alive by pending work (a reward request, a conversion or
/// landing check) after its view was given another ad still reports its own
/// ad, so the host and the view can tell a late report from a current one.
/// Called on the main thread; the presenter holds its view weakly.
class VELOTRANATIVE_EXPORT VLTNativeAdViewProtocol {
public:
    virtual ~VLTNativeAdViewProtocol() = default;

    /// `renderImageMediaAtUrl:` - shows the image of `url` in the media view.
    virtual void renderImageMedia(const std::optional<platform::URL>& url) = 0;
    /// `renderVideoMediaAtUrl:autoPlay:thumbnailImageUrl:fromSecond:mute:` - loads
    /// the video of `url` into the media view.
    virtual void renderVideoMedia(const std::optional<platform::URL>& url, bool autoPlay,
                                  const std::optional<platform::URL>& thumbnailImageUrl, double fromSecond,
                                  bool mute) = 0;
    /// `renderVideoMediaAtVastTag:autoPlay:thumbnailImageUrl:fromSecond:mute:` -
    /// loads the VAST document's video into the media view.
    virtual void renderVideoMediaAtVastTag(const std::optional<std::string>& vastTag, bool autoPlay,
                                           const std::optional<platform::URL>& thumbnailImageUrl,
                                           double fromSecond, bool mute) = 0;
    virtual void switchToFullscreen() = 0;
    virtual void handleImpression(const std::shared_ptr<VLTAd>& ad) = 0;
    virtual void handleClick(const std::shared_ptr<VLTAd>& ad) = 0;
    virtual void handleVideoPlayFinish(const std::shared_ptr<VLTAd>& ad) = 0;
    /// `handleRewardSuccess` - result 0, then participation.
    virtual void handleRewardSuccess(const std::shared_ptr<VLTAd>& ad) = 0;
    virtual void handleRewardStart(const std::shared_ptr<VLTAd>& ad) = 0;
    virtual void handleRewardFailure(const std::shared_ptr<VLTAd>& ad, VLTRewardResult result) = 0;
    virtual void handleParticipation(const std::shared_ptr<VLTAd>& ad) = 0;
    virtual void handleLandingPageOpen(const std::shared_ptr<VLTAd>& ad) = 0;
};

}  // namespace velotra
