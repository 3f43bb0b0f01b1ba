#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTrackableView.h>
#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayer.h>
#include <velotra/core/Ad/Reward/VLTRewardResult.h>
#include <velotra/native/Ad/VLTNativeAdViewProtocol.h>
#include <velotra/native/Utils/VLTClickableViews.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/ViewController.h>

#include <memory>
#include <optional>
#include <vector>

namespace velotra::testing {
class VLTNativeAdViewTestAccess;
}

namespace velotra {

class VLTAd;
class VLTNativeAdView;
class VLTNativeAdPresenter;
class VLTNativeProvider;

/// The host's delegate of a native ad view, held weakly. The three required
/// messages always arrive; an optional one the host does not override is
/// not sent (its default answers "not answered" or does nothing). Every
/// message names the ad it is about: a late result (a landing reward that
/// arrives after the view was given another ad) names the ad it belongs to,
/// not the one the view shows now. Main thread.
class VELOTRANATIVE_EXPORT VLTNativeAdViewDelegate {
public:
    virtual ~VLTNativeAdViewDelegate() = default;

    /// `VLTNativeAdView:willRequestRewardForAd:` - a reward request is about to be sent.
    virtual void VLTNativeAdViewWillRequestRewardForAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad) = 0;
    /// `VLTNativeAdView:didRewardForAd:withResult:` - 0 on success, the failure code otherwise.
    virtual void VLTNativeAdViewDidRewardForAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad,
                                               VLTRewardResult result) = 0;
    /// `VLTNativeAdView:didParticipateAd:` - the ad counts as participated from now on.
    virtual void VLTNativeAdViewDidParticipateAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad) = 0;

    /// `VLTNativeAdViewViewControlleForPresentingFullscreen` - declared, never
    /// asked: the presenting controller is the view's nearest controller.
    virtual std::shared_ptr<platform::ViewController> VLTNativeAdViewViewControlleForPresentingFullscreen() {
        return nullptr;
    }
    /// `VLTNativeAdView:didImpressAd:` - the ad's impression was recorded (once per ad).
    virtual void VLTNativeAdViewDidImpressAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) {}
    /// `VLTNativeAdView:shouldClickAd:` - the click gate; not answered means yes.
    virtual std::optional<bool> VLTNativeAdViewShouldClickAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) {
        return std::nullopt;
    }
    /// `VLTNativeAdView:didClickAd:` - a click went through the gate and was
    /// recorded, before the ad's landing or its fullscreen video opens.
    virtual void VLTNativeAdViewDidClickAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) {}
    /// `VLTNativeAdView:didWillOpenLandingPageForAd:` - the video's landing page is being opened.
    virtual void VLTNativeAdViewDidWillOpenLandingPageForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) {}
};

/// The host's video delegate of a native ad view, held weakly; every message
/// is optional. Main thread.
class VELOTRANATIVE_EXPORT VLTNativeAdViewVideoDelegate {
public:
    virtual ~VLTNativeAdViewVideoDelegate() = default;
    virtual void VLTNativeAdViewWillStartPlayingVideo(VLTNativeAdView&) {}
    virtual void VLTNativeAdViewDidResumeVideo(VLTNativeAdView&) {}
    virtual void VLTNativeAdViewDidPauseVideo(VLTNativeAdView&) {}
    virtual void VLTNativeAdViewWillReplayVideo(VLTNativeAdView&) {}
    /// `VLTNativeAdView:didFinishPlayingVideoAd:` - the ad's video played to its end.
    virtual void VLTNativeAdViewDidFinishPlayingVideoAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) {}
};

/// The view in which a host shows one loaded ad. The host lays out its own
/// subviews inside it (title, media view, call-to-action) and hands them to
/// the view: the media view plays the creative, the clickable views turn
/// finished taps into clicks (after the delegate's click gate), and the
/// shared impression tracker counts the impression while the view is in a
/// window. What a click, an impression or a video event does is decided by
/// the view's presenter, made afresh for every ad; the view renders what it
/// is told and reports to its two delegates.
///
/// Trust: the ad is the ad server's; its URLs are only handed to the media
/// view, the launcher or the store sheet, never run.
///
/// Threading: main thread only.
///
/// Lifetime: the view owns its presenter; the presenter of an earlier ad
/// lives on only while its pending work (a landing reward, a conversion or
/// landing check) holds it, and then still reports with its own ad. The
/// tracker holds the view while it is in a window. The delegates are weak.
/// The last fullscreen video screen and its transition are kept.
///
/// Made in two phases: create() makes the view and runs the virtual
/// initialize(); a subclass extends initialize() (nothing to do in the base).
class VELOTRANATIVE_EXPORT VLTNativeAdView : public platform::View,
                                             public VLTNativeAdViewProtocol,
                                             public MivoVideoPlayerDelegate,
                                             public MivoImpressionTrackableView {
public:
    /// `initWithFrame:`
    static std::shared_ptr<VLTNativeAdView> create(platform::Rect frame = {});
    explicit VLTNativeAdView(platform::Rect frame = {});
    ~VLTNativeAdView() override;
    virtual void initialize() {}

    std::shared_ptr<VLTNativeAdViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLTNativeAdViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<VLTNativeAdViewVideoDelegate> videoDelegate() const { return videoDelegate_.lock(); }
    void setVideoDelegate(const std::shared_ptr<VLTNativeAdViewVideoDelegate>& delegate) { videoDelegate_ = delegate; }

    const std::shared_ptr<VLTMediaView>& mediaView() const { return mediaView_; }
    /// `setMediaView:` - keeps it in aspect fill, becomes its player's
    /// delegate (the player of a replaced media view forgets this view), and
    /// tells the presenter the media view is ready.
    void setMediaView(const std::shared_ptr<VLTMediaView>& mediaView);

    const std::vector<std::shared_ptr<platform::View>>& clickableViews() const { return clickableViews_.views(); }
    /// `setClickableViews:` - each view takes user interaction and one tap
    /// recognizer of this view; those added to earlier clickable views go first.
    void setClickableViews(std::vector<std::shared_ptr<platform::View>> views);

    /// The ad last set (also while its render waits for the fullscreen video
    /// screen to go, see setAd).
    const std::shared_ptr<VLTAd>& ad() const { return pendingAd_ ? *pendingAd_ : ad_; }
    /// `setAd:` - a new provider and presenter for the ad (none for a null
    /// ad), the media rendered when a media view is set, and the impression
    /// count started again. While this view's fullscreen video screen is
    /// presented (from the start of its presentation to the end of its
    /// dismissal) the render waits: the screen plays the card's engine and
    /// the card's presenter earns its reward, so both are left alone, and the
    /// last ad set is rendered once the screen is gone.
    void setAd(const std::shared_ptr<VLTAd>& ad);

    /// `presentFullscreenVideoViewController` - presents the fullscreen video
    /// screen from the nearest controller; nothing while the kept screen is
    /// being presented or is on screen and not being dismissed.
    void presentFullscreenVideoViewController();

    // VLTNativeAdViewProtocol
    void renderImageMedia(const std::optional<platform::URL>& url) override;
    void renderVideoMedia(const std::optional<platform::URL>& url, bool autoPlay,
                          const std::optional<platform::URL>& thumbnailImageUrl, double fromSecond,
                          bool mute) override;
    void renderVideoMediaAtVastTag(const std::optional<std::string>& vastTag, bool autoPlay,
                                   const std::optional<platform::URL>& thumbnailImageUrl, double fromSecond,
                                   bool mute) override;
    void switchToFullscreen() override;
    void handleImpression(const std::shared_ptr<VLTAd>& ad) override;
    void handleClick(const std::shared_ptr<VLTAd>& ad) override;
    void handleVideoPlayFinish(const std::shared_ptr<VLTAd>& ad) override;
    void handleRewardSuccess(const std::shared_ptr<VLTAd>& ad) override;
    void handleRewardStart(const std::shared_ptr<VLTAd>& ad) override;
    void handleRewardFailure(const std::shared_ptr<VLTAd>& ad, VLTRewardResult result) override;
    void handleParticipation(const std::shared_ptr<VLTAd>& ad) override;
    void handleLandingPageOpen(const std::shared_ptr<VLTAd>& ad) override;

    // MivoVideoPlayerDelegate
    void MivoVideoPlayerDidTappedLearnMore(MivoVideoPlayer& player) override;
    void MivoVideoPlayerDidTappedFullscreen(MivoVideoPlayer& player) override;
    /// The ad's video metadata's minimum time for the engine's duration; 0 without metadata.
    double MivoVideoPlayerMinimumPlayTime(MivoVideoPlayer& player) override;
    /// Yes while the ad is not rewarded and pays a reward above 0.
    bool MivoVideoPlayerShouldShowRemainingTime(MivoVideoPlayer& player) override;
    std::optional<bool> MivoVideoPlayerShouldAutoPlay(MivoVideoPlayer& player) override;
    /// The delegate's click gate; yes when not answered.
    std::optional<bool> MivoVideoPlayerShouldPlay(MivoVideoPlayer& player) override;
    void MivoVideoPlayerDidTappedPlayButton(MivoVideoPlayer& player, bool wasPlaying) override;
    void MivoVideoPlayerDidTappedMuteButton(MivoVideoPlayer& player, bool wasMuted) override;
    void MivoVideoPlayerWillStartPlayingVideo(MivoVideoPlayer& player) override;
    void MivoVideoPlayerDidResumeVideo(MivoVideoPlayer& player) override;
    void MivoVideoPlayerDidPassMinimumPlayTime(MivoVideoPlayer& player, double second) override;
    void MivoVideoPlayerDidFinishPlayingVideo(MivoVideoPlayer& player, double second) override;
    void MivoVideoPlayerDidPause(MivoVideoPlayer& player, double second) override;
    void MivoVideoPlayerWillReplayVideo(MivoVideoPlayer& player) override;

    // MivoImpressionTrackableView
    /// Yes exactly while an ad is set.
    bool shouldTrackImpression() override { return ad_ != nullptr; }
    /// Tells the presenter the ad was impressed.
    void viewDidImpressed() override;

    /// Registered with the impression tracker in a window, deregistered out of it.
    void didMoveToWindow() override;
    std::string className() const override { return "VLTNativeAdView"; }

private:
    friend class testing::VLTNativeAdViewTestAccess;
    using PresenterMaker = std::function<std::shared_ptr<VLTNativeAdPresenter>(
        const std::shared_ptr<VLTAd>&, const std::shared_ptr<VLTNativeAdViewProtocol>&)>;

    void render(const std::shared_ptr<VLTAd>& ad);
    /// The fullscreen video screen is being presented, is presented or is being dismissed.
    bool fullscreenShown() const;
    void clickableViewTapped(platform::GestureRecognizer& recognizer);
    /// `fullscreenVideoViewControllerDidDismiss:` - the engine comes back inline.
    void fullscreenDidDismiss();
    std::shared_ptr<VLTNativeAdView> self();

    std::weak_ptr<VLTNativeAdViewDelegate> delegate_;
    std::weak_ptr<VLTNativeAdViewVideoDelegate> videoDelegate_;
    std::shared_ptr<VLTMediaView> mediaView_;
    VLTClickableViews clickableViews_;
    std::shared_ptr<VLTAd> ad_;  // the ad rendered, whose presenter is presenter_
    std::optional<std::shared_ptr<VLTAd>> pendingAd_;  // set while the fullscreen screen shows
    std::shared_ptr<VLTNativeAdPresenter> presenter_;
    std::shared_ptr<VLTNativeProvider> provider_;
    std::shared_ptr<platform::ViewController> fullscreenVideoViewController_;
    std::shared_ptr<platform::TransitioningDelegate> fullscreenTransition_;
    PresenterMaker presenterMaker_;  // tests only; empty: the provider's presenter
};

}  // namespace velotra
