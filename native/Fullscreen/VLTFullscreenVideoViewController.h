#pragma once

#include <velotra/Libraries/MivoMediaView/MivoMediaView.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoPlayerProtocol.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayer.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/platform/UI/ActivityIndicatorView.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ScrollView.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/Web/NavigationDelegate.h>
#include <velotra/platform/Web/WebView.h>

#include <memory>

namespace velotra {

class VLTFullscreenVideoViewController;

/// What the fullscreen video screen tells its owner (held weakly), on the main thread.
class VLTFullscreenVideoViewControllerDelegate {
public:
    virtual ~VLTFullscreenVideoViewControllerDelegate() = default;
    /// `fullscreenVideoViewControllerDidDismiss:` - the screen is gone; the
    /// owner takes the engine back.
    virtual void fullscreenVideoViewControllerDidDismiss(VLTFullscreenVideoViewController& screen) = 0;
    virtual void fullscreenVideoViewControllerLearnMoreButtonTapped(VLTFullscreenVideoViewController& screen) = 0;
    /// The screen's player played the video past its minimum (counted only
    /// while the screen was seen), at `second`.
    virtual void fullscreenVideoViewControllerDidPassMinimumPlayTime(VLTFullscreenVideoViewController&,
                                                                     double /*second*/) {}
};

/// The screen a native ad view presents when its video opens in fullscreen:
/// the same engine in a media view of its own (no reload), and, when the
/// ad's video metadata asks for it, the ad's landing page beside it (below
/// in portrait, right in landscape). The video expands to fill the screen
/// (a quarter turn in portrait) and shrinks back; the screen is dismissed by
/// its close button, a tap on its background or a downward drag of more
/// than 100 points that began with the page at its top. The screen lays
/// itself out in its layout pass (layoutFor), so it follows its window's size.
///
/// Trust: the landing URL is the ad server's; only http and https pages are
/// loaded, anything else leaves the page empty. The page's authentication
/// challenges get the platform's default handling.
///
/// Main thread only. The screen holds the engine and the ad until it goes;
/// its own player acts on every control without the host's click gate (the
/// inline player under it keeps its timer and reports the reward road).
class VLTFullscreenVideoViewController : public platform::ViewController,
                                                              public platform::ScrollViewDelegate,
                                                              public platform::GestureRecognizerDelegate,
                                                              public platform::NavigationDelegate,
                                                              public MivoVideoPlayerDelegate {
public:
    /// The frames of the shrunk layout.
    struct Layout {
        platform::Rect mediaViewFrame;
        platform::Rect webViewFrame;
        double webViewCornerRadius = 0;
    };
    /// The shrunk layout for a root view of `rootFrame` in a window with
    /// `safeArea` insets, under a status bar of `statusBarHeight`. Landscape
    /// (wider than tall): the video vertically centred on the left, its left
    /// margin the window's left inset + 10, the page to its right up to the
    /// right inset + 10 (each margin at most 44), from 5 below the top to the
    /// bottom of the root view. Portrait: the video across the top with
    /// 10-point margins below the status bar, the page under it.
    static Layout layoutFor(platform::Rect rootFrame, platform::EdgeInsets safeArea, double statusBarHeight);

    /// The downward drag that dismisses the screen, once its pan began: the
    /// screen lets the pan begin only as platform::CloseByDrag arms it (a
    /// drag that starts mostly downward, with the page at its top), so a drag
    /// that began on a scrolled page only scrolls it, even past its top. The
    /// screen follows the drag down while the page is at its top.
    class DismissalDrag {
    public:
        enum class Outcome { None, Move, Dismiss, SnapBack };
        struct Step {
            Outcome outcome = Outcome::None;
            double dy = 0;  // the root view's offset for Move
        };
        /// One report of the pan: its state, its vertical translation (how
        /// far below where the touch went down it is) and the page's vertical
        /// content offset.
        Step handle(platform::GestureState state, double translationY, double pageOffsetY);
        bool isArmed() const { return armed_; }

    private:
        bool armed_ = false;
    };

    /// `initWithMivoPlayer:ad:autoplay:`
    static std::shared_ptr<VLTFullscreenVideoViewController> create(const std::shared_ptr<MivoPlayerProtocol>& engine,
                                                                    const std::shared_ptr<VLTAd>& ad, bool autoplay);
    VLTFullscreenVideoViewController(std::shared_ptr<MivoPlayerProtocol> engine, std::shared_ptr<VLTAd> ad,
                                     bool autoplay);
    ~VLTFullscreenVideoViewController() override;

    void setDelegate(const std::shared_ptr<VLTFullscreenVideoViewControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<VLTFullscreenVideoViewControllerDelegate> delegate() const { return delegate_.lock(); }

    const std::shared_ptr<MivoPlayerProtocol>& mivoPlayer() const { return mivoPlayer_; }
    const std::shared_ptr<VLTAd>& ad() const { return ad_; }
    const std::shared_ptr<MivoMediaView>& mediaView() const { return mediaView_; }
    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    const std::shared_ptr<platform::ActivityIndicatorView>& loadingIndicator() const { return loadingIndicator_; }
    const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
    bool isVideoExpanded() const { return isVideoExpanded_; }
    platform::Rect mediaViewFrame() const { return layout_.mediaViewFrame; }
    platform::Rect webViewFrame() const { return layout_.webViewFrame; }

    /// The video metadata's `shouldShowWithLanding`; NO without metadata.
    bool shouldShowLanding() const;
    /// The root view is wider than tall.
    bool isViewInLandscape();
    void toggleExpand();
    void expandVideoView();
    void shrinkVideoView();
    /// The presenter dismisses the screen, animated; then the delegate hears it.
    /// A screen dismissed by another road (its presenter dismissed by the
    /// host) tells its delegate the same, once its dismissal ends.
    void dismiss();
    using platform::ViewController::dismiss;

    // MARK: View controller

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override;
    bool shouldAutorotate() const override { return false; }

    // MARK: Delegates

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    std::optional<bool> shouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::Point location) override;
    /// The dismissal pan begins only as platform::CloseByDrag arms it, and
    /// never while the video is expanded.
    std::optional<bool> shouldBegin(platform::GestureRecognizer& recognizer) override;
    std::optional<bool> shouldRecognizeSimultaneously(platform::GestureRecognizer&, platform::GestureRecognizer&) override {
        return true;
    }
    void didFinishNavigation(platform::WebView& webView, const platform::Navigation& navigation) override;
    void didFailNavigation(platform::WebView& webView, const platform::Navigation& navigation,
                           const platform::Error& error) override;
    void didFailProvisionalNavigation(platform::WebView& webView, const platform::Navigation& navigation,
                                      const platform::Error& error) override;

    void MivoVideoPlayerDidTappedLearnMore(MivoVideoPlayer& player) override;
    void MivoVideoPlayerDidTappedFullscreen(MivoVideoPlayer& player) override;
    double MivoVideoPlayerMinimumPlayTime(MivoVideoPlayer& player) override;
    bool MivoVideoPlayerShouldShowRemainingTime(MivoVideoPlayer& player) override;
    /// Yes unless the person paused the video (the ad's stopped-by-user
    /// flag): a video the kit paused because nobody could see it plays again
    /// when the screen is seen again; one the person paused stays paused.
    std::optional<bool> MivoVideoPlayerShouldAutoPlay(MivoVideoPlayer&) override {
        return !(ad_ && ad_->isVideoStoppedByUserAction());
    }
    void MivoVideoPlayerDidTappedPlayButton(MivoVideoPlayer& player, bool wasPlaying) override;
    void MivoVideoPlayerDidTappedMuteButton(MivoVideoPlayer& player, bool wasMuted) override;
    void MivoVideoPlayerDidResumeVideo(MivoVideoPlayer& player) override;
    void MivoVideoPlayerDidPause(MivoVideoPlayer& player, double second) override;
    /// Tells the delegate (fullscreenVideoViewControllerDidPassMinimumPlayTime).
    void MivoVideoPlayerDidPassMinimumPlayTime(MivoVideoPlayer& player, double second) override;

private:
    void handleDismissalPanGesture(platform::PanGestureRecognizer& recognizer);
    void setCloseAction(const char* image, bool shrinks);
    /// The screen's player lets the engine go and the delegate hears of the dismissal.
    void didDismiss();
    /// The media view's frame while expanded: the root view below the key
    /// window's top layout margin.
    platform::Rect expandedMediaViewFrame();

    std::shared_ptr<MivoPlayerProtocol> mivoPlayer_;
    std::shared_ptr<VLTAd> ad_;
    bool autoplay_ = false;
    std::shared_ptr<MivoMediaView> mediaView_;
    std::shared_ptr<platform::WebView> webView_;
    std::shared_ptr<platform::ActivityIndicatorView> loadingIndicator_;
    std::shared_ptr<platform::Button> closeButton_;
    bool isVideoExpanded_ = false;
    bool dismissing_ = false;  // its own dismiss() runs: the delegate hears it in the completion
    bool showsExpanded_ = false;  // the layout the last expand or shrink went to
    Layout layout_;
    std::shared_ptr<platform::PanGestureRecognizer> dismissalPanGestureRecognizer_;
    std::shared_ptr<platform::TapGestureRecognizer> dismissalTapGestureRecognizer_;
    DismissalDrag drag_;
    std::weak_ptr<VLTFullscreenVideoViewControllerDelegate> delegate_;
};

}  // namespace velotra
