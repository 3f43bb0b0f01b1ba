/*
 * Shows a native video ad over the host's screen: a rounded video on top and, when the ad's
 * metadata asks for a landing page, an http or https page below it (to its right in landscape),
 * laid out again on each layout pass. The video can expand to fill the screen and shrink back, and
 * the close button switches between closing, shrinking and dismissing. A downward drag with the
 * page at its top, or a tap on the bare background, dismisses the screen; every dismissal ends in
 * didDismiss, which lets the engine go and tells the delegate. Player callbacks update the ad's
 * playback state and forward learn-more and minimum-play-time events.
 */
#include <velotra/native/Fullscreen/VLTFullscreenVideoViewController.h>

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/native/Utils/VLTURLConverter.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/CloseByDrag.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/Window.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velotra {

namespace {

constexpr double kMargin = VLTMediaViewMargin;
// Neither landscape side margin may exceed this, however large the safe-area inset.
constexpr double kMaxSideMargin = 44;
constexpr double kMediaCornerRadius = 6.0;
constexpr double kLandscapeWebCornerRadius = 6.0;
constexpr double kLandscapeWebTop = 5;
const double kExpandDuration = static_cast<double>(0.2f);
const double kSnapBackDuration = static_cast<double>(0.3f);

// Null when there is no application or key window; callers then fall back to zero insets and
// margins.
std::shared_ptr<platform::Window> keyWindow() {
    auto application = platform::Application::shared();
    return application ? application->keyWindow() : nullptr;
}

// Compares the scheme lowercased in ASCII, so HTTP and Https pass too; every other scheme fails.
bool isWebURL(const platform::URL& url) {
    std::string scheme = url.scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return scheme == "http" || scheme == "https";
}

}  // namespace

// MARK: Geometry

VLTFullscreenVideoViewController::Layout VLTFullscreenVideoViewController::layoutFor(platform::Rect root,
                                                                                       platform::EdgeInsets safeArea,
                                                                                       double statusBarHeight) {
    Layout layout;
    const double width = root.size.width;
    const double height = root.size.height;
    // Wider than tall is landscape; a square root takes the portrait path.
    if (width > height) {
        // Each margin on its own side: the video keeps clear of the left
        // inset, the page of the right one.
        const double left = std::min(safeArea.left + kMargin, kMaxSideMargin);
        const double right = std::min(safeArea.right + kMargin, kMaxSideMargin);
        // The video takes the left half less two margins; for example, with left capped at 44 in
        // an 844-wide root, w = 422 - kMargin - 44.
        const double w = width / 2 - kMargin - left;
        const double h = VLTMediaViewAspectRatio * w;
        layout.mediaViewFrame = platform::Rect::make(left, (height - h) / 2, w, h);
        // The page starts one margin right of the video and runs to the right margin, 5 points
        // below the top: a root 390 tall gives a page 385 tall, and a negative height is floored
        // at 0.
        const double webX = left + w + kMargin;
        layout.webViewFrame =
            platform::Rect::make(webX, kLandscapeWebTop, width - right - webX, std::max(0.0, height - kLandscapeWebTop));
        layout.webViewCornerRadius = kLandscapeWebCornerRadius;
        return layout;
    }
    // Portrait: the video spans the width less a margin on each side and sits one margin below the
    // status bar; the page fills the full width from one margin below the video to the bottom,
    // never with a negative height.
    const double w = width - 2 * kMargin;
    const double h = VLTMediaViewAspectRatio * w;
    const double y = statusBarHeight + kMargin;
    layout.mediaViewFrame = platform::Rect::make(kMargin, y, w, h);
    layout.webViewFrame = platform::Rect::make(0, y + h + kMargin, width, std::max(0.0, height - y - h - kMargin));
    layout.webViewCornerRadius = 0;
    return layout;
}

VLTFullscreenVideoViewController::DismissalDrag::Step VLTFullscreenVideoViewController::DismissalDrag::handle(
    platform::GestureState state, double dy, double pageOffsetY) {
    using platform::GestureState;
    // Only an offset of exactly zero counts as the page's top; scrollViewDidScroll pins the offset
    // to 0 there.
    const bool atTop = pageOffsetY == 0;
    switch (state) {
    case GestureState::Began:
        // Began arms the drag and is then judged like Changed, so a downward start already moves
        // the screen.
        armed_ = true;
        [[fallthrough]];
    case GestureState::Changed:
        // A move needs the page at its top and a downward translation; an upward drag or a
        // scrolled page yields None but stays armed.
        if (armed_ && atTop && dy > 0) return {Outcome::Move, dy};
        return {};
    case GestureState::Ended:
    case GestureState::Cancelled:
        // An end with no armed drag does nothing; otherwise the drag disarms and either dismisses,
        // when CloseByDrag accepts dy with the page at its top, or snaps back to offset 0.
        if (!armed_) return {};
        armed_ = false;
        if (atTop && platform::CloseByDrag::closes(dy)) return {Outcome::Dismiss, dy};
        return {Outcome::SnapBack, 0};
    // Any other state is ignored and leaves armed_ as it was.
    default:
        return {};
    }
}

// MARK: Creation

std::shared_ptr<VLTFullscreenVideoViewController> VLTFullscreenVideoViewController::create(
    const std::shared_ptr<MivoPlayerProtocol>& engine, const std::shared_ptr<VLTAd>& ad, bool autoplay) {
    return std::make_shared<VLTFullscreenVideoViewController>(engine, ad, autoplay);
}

VLTFullscreenVideoViewController::VLTFullscreenVideoViewController(std::shared_ptr<MivoPlayerProtocol> engine,
                                                                   std::shared_ptr<VLTAd> ad, bool autoplay)
    : mivoPlayer_(std::move(engine)), ad_(std::move(ad)), autoplay_(autoplay) {}

VLTFullscreenVideoViewController::~VLTFullscreenVideoViewController() {
    // Detaches the screen from the web view, its scroll view and both recognizers before it goes.
    if (webView_) {
        webView_->setNavigationDelegate(nullptr);
        if (webView_->scrollView()) webView_->scrollView()->setDelegate({});
    }
    if (dismissalPanGestureRecognizer_) dismissalPanGestureRecognizer_->setDelegate({});
    if (dismissalTapGestureRecognizer_) dismissalTapGestureRecognizer_->setDelegate({});
}

bool VLTFullscreenVideoViewController::shouldShowLanding() const {
    auto creative = ad_ ? ad_->creative() : nullptr;
    auto metadata = creative ? creative->videoAdMetadata() : nullptr;
    // False as soon as the ad, its creative or its video metadata is missing.
    return metadata && metadata->shouldShowWithLanding();
}

bool VLTFullscreenVideoViewController::isViewInLandscape() {
    const platform::Rect frame = view()->frame();
    return frame.size.width > frame.size.height;
}

// MARK: Building

void VLTFullscreenVideoViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // shared_from_this needs the screen owned by a shared_ptr, as create makes it; the closures
    // below capture it weakly so the recognizers do not keep the screen alive.
    auto self = std::static_pointer_cast<VLTFullscreenVideoViewController>(shared_from_this());
    std::weak_ptr<VLTFullscreenVideoViewController> weak = self;
    auto root = view();
    root->setBackgroundColor(platform::Color::clear());

    // Frames come in the layout pass (viewWillLayoutSubviews).
    mediaView_ = MivoMediaView::create(platform::Rect{});
    mediaView_->videoPlayer()->setDelegate(self);
    mediaView_->setFillMode(MivoMediaViewFillModeAspectFill);
    mediaView_->layer()->cornerRadius = kMediaCornerRadius;
    mediaView_->setClipsToBounds(true);
    mediaView_->setBackgroundColor(platform::Color{0, 0, 0, 1});
    root->addSubview(mediaView_);

    // The close button sits inside the video so it moves and expands with it; setCloseAction needs
    // it created first.
    closeButton_ = std::make_shared<platform::Button>(platform::Rect::make(5, 5, 30, 30));
    mediaView_->addSubview(closeButton_);
    setCloseAction("close", false);

    webView_ = platform::WebView::create(platform::Rect{});
    webView_->setNavigationDelegate(self);
    webView_->scrollView()->setDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(self));
    webView_->setClipsToBounds(true);
    // Placed below the video so the video stays on top where the two meet.
    root->insertSubviewBelow(webView_, mediaView_);

    // The spinner only shows: a drag or a tap on it is the page's.
    loadingIndicator_ = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorView::Style::Gray);
    loadingIndicator_->setHidesWhenStopped(true);
    loadingIndicator_->setUserInteractionEnabled(false);
    loadingIndicator_->setTranslatesAutoresizingMaskIntoConstraints(false);
    webView_->addSubview(loadingIndicator_);
    platform::LayoutConstraint::activate({
        loadingIndicator_->centerXAnchor().constraintEqualTo(webView_->centerXAnchor()),
        loadingIndicator_->centerYAnchor().constraintEqualTo(webView_->centerYAnchor()),
    });

    dismissalPanGestureRecognizer_ = std::make_shared<platform::PanGestureRecognizer>([weak](platform::GestureRecognizer& g) {
        if (auto screen = weak.lock()) screen->handleDismissalPanGesture(static_cast<platform::PanGestureRecognizer&>(g));
    });
    dismissalPanGestureRecognizer_->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(self));
    root->addGestureRecognizer(dismissalPanGestureRecognizer_);
    // The tap only fires where shouldReceiveTouch allows it, which is the bare background.
    dismissalTapGestureRecognizer_ = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->dismiss();
    });
    dismissalTapGestureRecognizer_->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(self));
    root->addGestureRecognizer(dismissalTapGestureRecognizer_);

    auto creative = ad_ ? ad_->creative() : nullptr;
    mediaView_->loadVideoWithMivoPlayer(mivoPlayer_, autoplay_,
                                        VLTURLConverter::stringToURL(creative ? creative->overlayImageUrl() : std::nullopt));

    if (!shouldShowLanding()) return;
    // shouldShowLanding returning true means the ad, its creative and the metadata exist here.
    auto metadata = creative->videoAdMetadata();
    auto landing = VLTURLConverter::stringToURL(metadata->landingUrl());
    if (!landing || !isWebURL(*landing)) return;  // only web pages: no file, script or app schemes
    webView_->load(platform::URLRequest(*landing));
    // The spinner runs until a navigation finishes or fails.
    loadingIndicator_->startAnimating();
}

void VLTFullscreenVideoViewController::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    auto window = keyWindow();
    auto application = platform::Application::shared();
    // Recomputed on each pass from the root frame, the key window's safe area and the status bar
    // height, each zero when unavailable.
    layout_ = layoutFor(view()->frame(), window ? window->windowSafeAreaInsets() : platform::EdgeInsets{},
                        application ? application->statusBarHeight() : 0);
    // While expanded, showsExpanded_ keeps the full-screen frame so a layout pass does not shrink
    // the video.
    mediaView_->setFrame(showsExpanded_ ? expandedMediaViewFrame() : layout_.mediaViewFrame);
    webView_->setFrame(layout_.webViewFrame);
    webView_->layer()->cornerRadius = layout_.webViewCornerRadius;
}

void VLTFullscreenVideoViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // With no landing page the screen is video only, so it opens by expanding.
    if (!shouldShowLanding()) expandVideoView();
}

void VLTFullscreenVideoViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (autoplay_) mediaView_->videoPlayer()->play();
}

bool VLTFullscreenVideoViewController::prefersStatusBarHidden() const {
    // Hidden while expanded and in landscape; without a loaded view it answers false rather than
    // load the view.
    if (isVideoExpanded_) return true;
    if (!isViewLoaded()) return false;
    const platform::Rect frame = const_cast<VLTFullscreenVideoViewController*>(this)->view()->frame();
    return frame.size.width > frame.size.height;
}

// MARK: Expanding and shrinking

void VLTFullscreenVideoViewController::setCloseAction(const char* image, bool shrinks) {
    auto self = std::static_pointer_cast<VLTFullscreenVideoViewController>(shared_from_this());
    std::weak_ptr<VLTFullscreenVideoViewController> weak = self;
    closeButton_->setImage(MivoResource::imageWithName(image), platform::ControlState::Normal);
    closeButton_->removeTarget(self, "", platform::ControlEvent::TouchUpInside);
    // The action added here either shrinks or dismisses, chosen by shrinks: expanded with a
    // landing page it shrinks, and expanded without one it dismisses.
    closeButton_->addTarget(self, shrinks ? "shrinkVideoView" : "closeButtonTapped:", [weak, shrinks](platform::Control&) {
        auto screen = weak.lock();
        if (!screen) return;
        if (shrinks) screen->shrinkVideoView();
        else screen->dismiss();
    }, platform::ControlEvent::TouchUpInside);
}

platform::Rect VLTFullscreenVideoViewController::expandedMediaViewFrame() {
    auto window = keyWindow();
    const double top = window ? window->layoutMargins().top : 0;
    const platform::Rect frame = view()->frame();
    // Full width, from the key window's top layout margin down to the root's bottom; for example,
    // a 390 by 844 root at x 0 with a top margin of 47 gives a 390 by 797 frame at y 47.
    return platform::Rect::make(frame.origin.x, top, frame.size.width, frame.size.height - top);
}

void VLTFullscreenVideoViewController::expandVideoView() {
    auto root = view();
    const bool landscape = isViewInLandscape();
    // Set before the animation so a layout pass during it keeps the expanded frame;
    // isVideoExpanded_ only turns true in the completion.
    showsExpanded_ = true;
    std::weak_ptr<VLTFullscreenVideoViewController> weak =
        std::static_pointer_cast<VLTFullscreenVideoViewController>(shared_from_this());
    platform::View::animate(
        kExpandDuration,
        [&] {
            // A portrait screen turns the video a quarter turn so it plays sideways: minus pi/2
            // when the device is LandscapeLeft, plus pi/2 otherwise, including when there is no
            // application.
            if (!landscape) {
                auto application = platform::Application::shared();
                const bool left = application &&
                                  application->deviceOrientation() == platform::DeviceOrientation::LandscapeLeft;
                mediaView_->setTransform(platform::AffineTransform::rotation(left ? -std::numbers::pi / 2
                                                                                 : std::numbers::pi / 2));
            }
            mediaView_->setFrame(expandedMediaViewFrame());
            root->setBackgroundColor(platform::Color{0, 0, 0, 1});
            mediaView_->setFillMode(MivoMediaViewFillModeAspectFit);
            mediaView_->layer()->cornerRadius = 0;
        },
        [weak](bool) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->isVideoExpanded_ = true;
            // The button now shows a left arrow: it shrinks back when a landing page exists, else
            // it dismisses.
            screen->setCloseAction("left_arrow", screen->shouldShowLanding());
            screen->mediaView_->didEnterFullscreen();
            // prefersStatusBarHidden reads isVideoExpanded_, so the update comes after that flag
            // is set.
            screen->setNeedsStatusBarAppearanceUpdate();
        });
}

void VLTFullscreenVideoViewController::shrinkVideoView() {
    // The player leaves fullscreen first; the animation then restores the portrait transform, the
    // laid-out frame, the clear background, the fill mode and the rounding.
    mediaView_->didExitFullscreen();
    auto root = view();
    const bool landscape = isViewInLandscape();
    showsExpanded_ = false;
    std::weak_ptr<VLTFullscreenVideoViewController> weak =
        std::static_pointer_cast<VLTFullscreenVideoViewController>(shared_from_this());
    platform::View::animate(
        kExpandDuration,
        [&] {
            if (!landscape) mediaView_->setTransform(platform::AffineTransform::identity());
            mediaView_->setFrame(layout_.mediaViewFrame);
            root->setBackgroundColor(platform::Color::clear());
            mediaView_->setFillMode(MivoMediaViewFillModeAspectFill);
            mediaView_->layer()->cornerRadius = kMediaCornerRadius;
        },
        [weak](bool) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->isVideoExpanded_ = false;
            screen->setCloseAction("close", false);
            screen->setNeedsStatusBarAppearanceUpdate();
        });
}

void VLTFullscreenVideoViewController::toggleExpand() {
    if (!isVideoExpanded_) {
        expandVideoView();
        return;
    }
    // An expanded video shrinks when there is a page to return to; without one there is nothing
    // under it, so the screen dismisses.
    if (shouldShowLanding()) shrinkVideoView();
    else dismiss();
}

void VLTFullscreenVideoViewController::dismiss() {
    auto presenter = presentingViewController();
    // With no presenter, or a dismissal already running, there is nothing to do, which also keeps
    // didDismiss from being reported twice.
    if (!presenter || isBeingDismissed()) return;
    std::weak_ptr<VLTFullscreenVideoViewController> weak =
        std::static_pointer_cast<VLTFullscreenVideoViewController>(shared_from_this());
    // Marks the dismissal as this screen's own, so viewDidDisappear leaves the report to this
    // completion.
    dismissing_ = true;
    presenter->dismiss(true, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->dismissing_ = false;
        screen->didDismiss();
    });
}

void VLTFullscreenVideoViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Dismissed by another road: no completion of ours will tell the owner.
    if (isBeingDismissed() && !dismissing_) didDismiss();
}

void VLTFullscreenVideoViewController::didDismiss() {
    // The screen's player lets the engine go before the owner takes it
    // back, so its later pauses (leaving the window, the tracker's
    // invisible notice) cannot stop the video playing inline again.
    if (mediaView_) mediaView_->videoPlayer()->loadVideoWithMivoPlayer(nullptr, false);
    // The delegate is held weakly; a released one just misses the report.
    if (auto delegate = delegate_.lock()) delegate->fullscreenVideoViewControllerDidDismiss(*this);
}

// MARK: Gestures and the page

void VLTFullscreenVideoViewController::handleDismissalPanGesture(platform::PanGestureRecognizer& recognizer) {
    // An expanded video ignores the drag; shouldBegin also refuses to start it.
    if (isVideoExpanded_) return;
    auto root = view();
    const double offset = webView_->scrollView()->contentOffset().y;
    const auto step = drag_.handle(recognizer.state(), recognizer.translationInView(nullptr).y, offset);
    const platform::Rect frame = root->frame();
    switch (step.outcome) {
    case DismissalDrag::Outcome::Move:
        // The root follows the finger down by dy; its width and height stay the same.
        root->setFrame(platform::Rect::make(0, step.dy, frame.size.width, frame.size.height));
        break;
    case DismissalDrag::Outcome::Dismiss:
        dismiss();
        break;
    case DismissalDrag::Outcome::SnapBack:
        // Back to the top over 0.3 s.
        platform::View::animate(kSnapBackDuration, [&] {
            root->setFrame(platform::Rect::make(0, 0, frame.size.width, frame.size.height));
        });
        break;
    case DismissalDrag::Outcome::None:
        break;
    }
}

std::optional<bool> VLTFullscreenVideoViewController::shouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                                         platform::Point location) {
    // nullopt leaves other recognizers to the default answer.
    if (&recognizer != dismissalTapGestureRecognizer_.get()) return std::nullopt;
    // Only a tap on the background dismisses: a tap on the page or the video is theirs.
    auto root = view();
    // Without a window nothing is hit, so the tap is refused.
    auto hit = root->window() ? root->window()->hitTest(location) : nullptr;
    return hit == root;
}

std::optional<bool> VLTFullscreenVideoViewController::shouldBegin(platform::GestureRecognizer& recognizer) {
    if (&recognizer != dismissalPanGestureRecognizer_.get()) return std::nullopt;
    // Expanded means no dismissal drag; otherwise CloseByDrag decides from the first movement and
    // the page's scroll view.
    if (isVideoExpanded_) return false;
    const auto movement = static_cast<platform::PanGestureRecognizer&>(recognizer).translationInView(nullptr);
    return platform::CloseByDrag::arms(movement, webView_->scrollView().get());
}

void VLTFullscreenVideoViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
    // Keeps the page from going above its top: at an offset of zero or less it is pinned to 0 with
    // bouncing off, which is the atTop state DismissalDrag needs to move the screen; once scrolled
    // down, bouncing is back on.
    const bool above = scrollView.contentOffset().y > 0;
    scrollView.setBounces(above);
    if (!above) scrollView.setContentOffset(platform::Point{0, 0});
}

void VLTFullscreenVideoViewController::didFinishNavigation(platform::WebView&, const platform::Navigation&) {
    // Finish, failure and provisional failure all stop the spinner.
    loadingIndicator_->stopAnimating();
}

void VLTFullscreenVideoViewController::didFailNavigation(platform::WebView&, const platform::Navigation&,
                                                         const platform::Error&) {
    loadingIndicator_->stopAnimating();
}

void VLTFullscreenVideoViewController::didFailProvisionalNavigation(platform::WebView&, const platform::Navigation&,
                                                                    const platform::Error&) {
    loadingIndicator_->stopAnimating();
}

// MARK: The screen's player

void VLTFullscreenVideoViewController::MivoVideoPlayerDidTappedLearnMore(MivoVideoPlayer&) {
    if (auto delegate = delegate_.lock()) delegate->fullscreenVideoViewControllerLearnMoreButtonTapped(*this);
}

void VLTFullscreenVideoViewController::MivoVideoPlayerDidTappedFullscreen(MivoVideoPlayer&) { toggleExpand(); }

double VLTFullscreenVideoViewController::MivoVideoPlayerMinimumPlayTime(MivoVideoPlayer& player) {
    auto creative = ad_ ? ad_->creative() : nullptr;
    auto metadata = creative ? creative->videoAdMetadata() : nullptr;
    // The metadata derives the minimum from the video length; with no metadata it is 0.
    return metadata ? metadata->getMinimumTime(player.videoLength()) : 0;
}

bool VLTFullscreenVideoViewController::MivoVideoPlayerShouldShowRemainingTime(MivoVideoPlayer&) {
    // Remaining time shows only for an ad not yet rewarded that carries a positive reward.
    return ad_ && !ad_->isRewarded() && ad_->reward() > 0;
}

void VLTFullscreenVideoViewController::MivoVideoPlayerDidTappedPlayButton(MivoVideoPlayer&, bool wasPlaying) {
    // wasPlaying true means this tap paused the video, which the ad records as stopped by the
    // user.
    if (ad_) ad_->setVideoAsStoppedByUserAction(wasPlaying);
}

void VLTFullscreenVideoViewController::MivoVideoPlayerDidTappedMuteButton(MivoVideoPlayer&, bool wasMuted) {
    // The tap flips the state, so the new muted flag is the opposite of wasMuted.
    if (ad_) ad_->setVideoAsMuted(!wasMuted);
}

void VLTFullscreenVideoViewController::MivoVideoPlayerDidResumeVideo(MivoVideoPlayer&) {
    if (ad_) ad_->setVideoAsStoppedByUserAction(false);
}

void VLTFullscreenVideoViewController::MivoVideoPlayerDidPause(MivoVideoPlayer&, double second) {
    // The second of the pause is kept as the ad's play time.
    if (ad_) ad_->setPlaytime(second);
}

void VLTFullscreenVideoViewController::MivoVideoPlayerDidPassMinimumPlayTime(MivoVideoPlayer&, double second) {
    if (auto delegate = delegate_.lock()) delegate->fullscreenVideoViewControllerDidPassMinimumPlayTime(*this, second);
}

}  // namespace velotra
