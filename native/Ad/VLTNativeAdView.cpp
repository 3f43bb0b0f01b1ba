/*
 * Shows one ad inside a view the host lays out, with a fresh presenter made for each ad. setAd
 * builds the presenter, or holds the ad back while fullscreen video shows. The media view's player
 * and the clickable views' taps pass events to that presenter. The presenter calls back the render
 * and handle methods, which load media into the media view or pass the news to the weak delegates.
 * The shared impression tracker holds the view while it has a window and asks it whether to track
 * and when it was impressed. Fullscreen video is built through installed hooks; when it is
 * dismissed the engine returns inline and any ad set meanwhile is rendered.
 */
#include <velotra/native/Ad/VLTNativeAdView.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/native/Ad/VLTNativeAdFullscreenHooks.h>
#include <velotra/native/Ad/VLTNativeAdPresenter.h>
#include <velotra/native/DependencyInjection/VLTNativeProvider.h>
#include <velotra/native/Utils/VLTURLConverter.h>

#include <algorithm>
#include <utility>

namespace velotra {

// Built in two steps because initialize() is virtual and self() needs shared ownership. Both work
// only after the constructor has returned and the view sits in a shared_ptr.
std::shared_ptr<VLTNativeAdView> VLTNativeAdView::create(platform::Rect frame) {
    auto view = std::make_shared<VLTNativeAdView>(frame);
    view->initialize();
    return view;
}

VLTNativeAdView::VLTNativeAdView(platform::Rect frame) : View(frame) {}

VLTNativeAdView::~VLTNativeAdView() = default;

// Works only on a view owned by a shared_ptr, as create() makes it; shared_from_this on an unowned
// object throws std::bad_weak_ptr.
std::shared_ptr<VLTNativeAdView> VLTNativeAdView::self() {
    return std::static_pointer_cast<VLTNativeAdView>(shared_from_this());
}

// While fullscreen shows, the ad is only remembered and the last one set wins; ad() already
// returns it. Otherwise any held ad is dropped, so a later dismissal cannot render an older ad
// over this one.
void VLTNativeAdView::setAd(const std::shared_ptr<VLTAd>& ad) {
    if (fullscreenShown()) {
        pendingAd_ = ad;
        return;
    }
    pendingAd_.reset();
    render(ad);
}

// presentingViewController stays set while a dismissal runs, so this is true from the start of
// presentation until dismissal ends.
bool VLTNativeAdView::fullscreenShown() const {
    const auto& screen = fullscreenVideoViewController_;
    return screen && (screen->isBeingPresented() || screen->presentingViewController() != nullptr);
}

// A new presenter replaces the old one even for the same ad; the old one lives on only while its
// own pending work keeps it. With a test maker, a null ad gets no presenter. resetView starts the
// impression count again for the new ad.
void VLTNativeAdView::render(const std::shared_ptr<VLTAd>& ad) {
    ad_ = ad;
    auto me = self();
    std::shared_ptr<VLTNativeAdViewProtocol> asView = me;
    if (presenterMaker_) {
        presenter_ = ad ? presenterMaker_(ad, asView) : nullptr;
    } else {
        provider_ = kitNativeProvider();
        presenter_ = provider_->createNativeAdPresenter(ad, asView);
    }
    // Runs only when both the media view and the presenter exist; setMediaView covers the case
    // where the media view comes second.
    if (mediaView_ && presenter_) presenter_->mediaViewPrepared();
    MivoImpressionTracker::sharedInstance().resetView(me);
}

// If the replaced media view's player still reports to this view, it is detached so its events
// stop reaching this presenter. A null media view only clears the field. The new player gets this
// view as delegate before the presenter renders into it.
void VLTNativeAdView::setMediaView(const std::shared_ptr<VLTMediaView>& mediaView) {
    std::shared_ptr<MivoVideoPlayerDelegate> asDelegate = self();
    if (mediaView_ && mediaView_ != mediaView) {
        // The replaced view's player must not report to this view any more.
        const auto& old = mediaView_->videoPlayer();
        if (old && old->delegate() == asDelegate) old->setDelegate(nullptr);
    }
    mediaView_ = mediaView;
    if (!mediaView_) return;
    mediaView_->setFillMode(MivoMediaViewFillModeAspectFill);
    if (const auto& player = mediaView_->videoPlayer()) player->setDelegate(asDelegate);
    if (presenter_) presenter_->mediaViewPrepared();
}

void VLTNativeAdView::setClickableViews(std::vector<std::shared_ptr<platform::View>> views) {
    // The tap callback holds the view weakly, so the recognizers on the host's subviews never keep
    // it alive.
    std::weak_ptr<VLTNativeAdView> weak = self();
    clickableViews_.set(std::move(views), [weak](platform::GestureRecognizer& recognizer) {
        if (auto me = weak.lock()) me->clickableViewTapped(recognizer);
    });
}

void VLTNativeAdView::clickableViewTapped(platform::GestureRecognizer& recognizer) {
    // Only finished gestures count, and only while an ad is set. The delegate's gate blocks only
    // on an explicit false; an unanswered gate (nullopt) lets the click through.
    if (recognizer.state() != platform::GestureState::Ended || !ad_) return;
    if (auto d = delegate_.lock())
        if (d->VLTNativeAdViewShouldClickAd(*this, ad_) == false) return;
    if (presenter_) presenter_->clicked();
}

void VLTNativeAdView::didMoveToWindow() {
    View::didMoveToWindow();
    // Registration follows having a window. The weak lock comes back empty while the view is being
    // destroyed, so a dying view is never registered.
    auto me = weak_from_this().lock();  // none while the view is being destroyed
    if (!me) return;
    auto& tracker = MivoImpressionTracker::sharedInstance();
    if (window())
        tracker.registerView(me);
    else
        tracker.deregisterView(me);
}

void VLTNativeAdView::viewDidImpressed() {
    if (presenter_) presenter_->impressed();
}

// MARK: Fullscreen

void VLTNativeAdView::presentFullscreenVideoViewController() {
    // Stops a second presentation. A kept screen that is being dismissed does not block, so a new
    // screen may replace it.
    if (const auto& kept = fullscreenVideoViewController_) {
        const bool onScreen = kept->presentingViewController() != nullptr && !kept->isBeingDismissed();
        if (kept->isBeingPresented() || onScreen) return;
    }
    // With no nearest controller, the screen is still built and kept below but never presented.
    auto presenting = nearestViewController();
    const auto hooks = VLTNativeAdFullscreenHooks::installed();
    if (!hooks.makeScreen) {
        VLTLog("No fullscreen video screen is built in; the video stays inline.");
        return;
    }
    std::shared_ptr<MivoPlayerProtocol> engine;
    // The inline player's engine is handed to the screen, so playback goes on there rather than
    // starting over.
    if (mediaView_ && mediaView_->videoPlayer()) engine = mediaView_->videoPlayer()->mivoPlayer();
    std::weak_ptr<VLTNativeAdView> weak = self();
    VLTNativeAdFullscreenHooks::Events events;
    events.learnMoreTapped = [weak] {
        if (auto me = weak.lock())
            if (me->presenter_) me->presenter_->learnMoreButtonTapped();
    };
    events.didDismiss = [weak] {
        if (auto me = weak.lock()) me->fullscreenDidDismiss();
    };
    // The card's own player counts the play seen in the screen while the card
    // lives. A card the host frees meanwhile takes its player with it, so the
    // screen keeps the card's reward road (its presenter) while it shows the
    // video, and the minimum seen there earns the reward through it.
    events.minimumPlayTimePassed = [weak, presenter = presenter_](double second) {
        if (weak.lock() || !presenter) return;
        presenter->videoPassedMinimumPlayTime(second);
    };
    // A hook that returns no screen leaves the old kept screen and its transition as they were.
    auto screen = hooks.makeScreen(engine, ad_, true, std::move(events));
    if (!screen) return;
    fullscreenVideoViewController_ = screen;
    screen->setModalPresentationStyle(platform::ModalPresentationStyle::Custom);
    screen->setModalPresentationCapturesStatusBarAppearance(true);
    // With no transition maker installed, the screen gets a null transitioning delegate.
    fullscreenTransition_ = hooks.makeTransition ? hooks.makeTransition(true) : nullptr;
    screen->setTransitioningDelegate(fullscreenTransition_);
    if (presenting) presenting->present(screen, true);
}

void VLTNativeAdView::fullscreenDidDismiss() {
    if (mediaView_) {
        std::shared_ptr<MivoPlayerProtocol> engine;
        if (const auto& player = mediaView_->videoPlayer()) engine = player->mivoPlayer();
        // The same engine is loaded back inline with autoplay off and the ad's overlay image as
        // thumbnail; the fill mode is set again after the reload.
        mediaView_->loadVideoWithMivoPlayer(
            engine, false, VLTURLConverter::stringToURL(ad_ ? ad_->creative()->overlayImageUrl() : std::nullopt));
        mediaView_->setFillMode(MivoMediaViewFillModeAspectFill);
    }
    // The card set while the screen showed is rendered now that it is gone.
    if (auto pending = std::exchange(pendingAd_, std::nullopt)) render(*pending);
}

// MARK: VLTNativeAdViewProtocol

void VLTNativeAdView::renderImageMedia(const std::optional<platform::URL>& url) {
    // Each render method does nothing without a media view. A video also needs its URL or VAST
    // tag; an image URL may be empty and is passed on as it is.
    if (mediaView_) mediaView_->loadImageAtUrl(url);
}

void VLTNativeAdView::renderVideoMedia(const std::optional<platform::URL>& url, bool autoPlay,
                                       const std::optional<platform::URL>& thumbnailImageUrl, double fromSecond,
                                       bool mute) {
    if (mediaView_ && url) mediaView_->loadVideoAtUrl(*url, autoPlay, thumbnailImageUrl, fromSecond, mute);
}

void VLTNativeAdView::renderVideoMediaAtVastTag(const std::optional<std::string>& vastTag, bool autoPlay,
                                                const std::optional<platform::URL>& thumbnailImageUrl,
                                                double fromSecond, bool mute) {
    if (mediaView_ && vastTag) mediaView_->loadVideoAtVastTag(*vastTag, autoPlay, thumbnailImageUrl, fromSecond, mute);
}

void VLTNativeAdView::switchToFullscreen() { presentFullscreenVideoViewController(); }

void VLTNativeAdView::handleImpression(const std::shared_ptr<VLTAd>& ad) {
    // Every handle method looks up the delegate at call time and quietly drops the message if the
    // host has let it go.
    if (auto d = delegate_.lock()) d->VLTNativeAdViewDidImpressAd(*this, ad);
}

void VLTNativeAdView::handleClick(const std::shared_ptr<VLTAd>& ad) {
    if (auto d = delegate_.lock()) d->VLTNativeAdViewDidClickAd(*this, ad);
}

void VLTNativeAdView::handleVideoPlayFinish(const std::shared_ptr<VLTAd>& ad) {
    if (auto d = videoDelegate_.lock()) d->VLTNativeAdViewDidFinishPlayingVideoAd(*this, ad);
}

void VLTNativeAdView::handleLandingPageOpen(const std::shared_ptr<VLTAd>& ad) {
    if (auto d = delegate_.lock()) d->VLTNativeAdViewDidWillOpenLandingPageForAd(*this, ad);
}

void VLTNativeAdView::handleRewardStart(const std::shared_ptr<VLTAd>& ad) {
    if (auto d = delegate_.lock()) d->VLTNativeAdViewWillRequestRewardForAd(*this, ad);
}

void VLTNativeAdView::handleRewardSuccess(const std::shared_ptr<VLTAd>& ad) {
    if (auto d = delegate_.lock()) d->VLTNativeAdViewDidRewardForAd(*this, ad, VLTRewardResultSuccess);
    // Looked up again: the host may have let go of its delegate meanwhile.
    if (auto d = delegate_.lock()) d->VLTNativeAdViewDidParticipateAd(*this, ad);
}

void VLTNativeAdView::handleRewardFailure(const std::shared_ptr<VLTAd>& ad, VLTRewardResult result) {
    if (auto d = delegate_.lock()) d->VLTNativeAdViewDidRewardForAd(*this, ad, result);
}

void VLTNativeAdView::handleParticipation(const std::shared_ptr<VLTAd>& ad) {
    if (auto d = delegate_.lock()) d->VLTNativeAdViewDidParticipateAd(*this, ad);
}

// MARK: MivoVideoPlayerDelegate

std::optional<bool> VLTNativeAdView::MivoVideoPlayerShouldAutoPlay(MivoVideoPlayer&) {
    // With no presenter (no ad set), the view answers no to autoplay instead of leaving it
    // unanswered.
    return presenter_ ? presenter_->shouldAutoPlayVideo() : false;
}

std::optional<bool> VLTNativeAdView::MivoVideoPlayerShouldPlay(MivoVideoPlayer&) {
    // With no delegate, or a gate left unanswered, the player may play. It is the same gate that
    // clickable-view taps pass through.
    auto d = delegate_.lock();
    if (!d) return true;
    return d->VLTNativeAdViewShouldClickAd(*this, ad_).value_or(true);
}

void VLTNativeAdView::MivoVideoPlayerDidTappedPlayButton(MivoVideoPlayer&, bool wasPlaying) {
    if (!presenter_) return;
    // The flag is the state before the tap, so a tap while playing means pause and otherwise play.
    if (wasPlaying)
        presenter_->pauseButtonTapped();
    else
        presenter_->playButtonTapped();
}

void VLTNativeAdView::MivoVideoPlayerDidTappedMuteButton(MivoVideoPlayer&, bool wasMuted) {
    if (!presenter_) return;
    // Also the state before the tap: muted becomes unmute, unmuted becomes mute.
    if (wasMuted)
        presenter_->unmuteButtonTapped();
    else
        presenter_->muteButtonTapped();
}

void VLTNativeAdView::MivoVideoPlayerDidTappedFullscreen(MivoVideoPlayer&) {
    if (presenter_) presenter_->fullscreenButtonTapped();
}

void VLTNativeAdView::MivoVideoPlayerDidTappedLearnMore(MivoVideoPlayer&) {
    if (presenter_) presenter_->learnMoreButtonTapped();
}

void VLTNativeAdView::MivoVideoPlayerWillStartPlayingVideo(MivoVideoPlayer&) {
    if (presenter_) presenter_->videoWillPlaying();
    // The presenter hears of the start before the host's video delegate does.
    if (auto d = videoDelegate_.lock()) d->VLTNativeAdViewWillStartPlayingVideo(*this);
}

void VLTNativeAdView::MivoVideoPlayerDidResumeVideo(MivoVideoPlayer&) {
    if (auto d = videoDelegate_.lock()) d->VLTNativeAdViewDidResumeVideo(*this);
}

void VLTNativeAdView::MivoVideoPlayerDidPause(MivoVideoPlayer&, double second) {
    if (presenter_) presenter_->videoPaused(second);
    if (auto d = videoDelegate_.lock()) d->VLTNativeAdViewDidPauseVideo(*this);
}

void VLTNativeAdView::MivoVideoPlayerWillReplayVideo(MivoVideoPlayer&) {
    if (auto d = videoDelegate_.lock()) d->VLTNativeAdViewWillReplayVideo(*this);
}

void VLTNativeAdView::MivoVideoPlayerDidPassMinimumPlayTime(MivoVideoPlayer&, double second) {
    if (presenter_) presenter_->videoPassedMinimumPlayTime(second);
}

void VLTNativeAdView::MivoVideoPlayerDidFinishPlayingVideo(MivoVideoPlayer&, double second) {
    if (presenter_) presenter_->videoFinished(second);
}

double VLTNativeAdView::MivoVideoPlayerMinimumPlayTime(MivoVideoPlayer& player) {
    // Without metadata the minimum is 0. Without an engine the metadata is asked for its minimum
    // given a duration of 0.
    auto metadata = ad_ ? ad_->creative()->videoAdMetadata() : nullptr;
    if (!metadata) return 0;
    const auto& engine = player.mivoPlayer();
    const double duration = engine ? engine->duration().seconds() : 0.0;
    return metadata->getMinimumTime(duration);
}

bool VLTNativeAdView::MivoVideoPlayerShouldShowRemainingTime(MivoVideoPlayer&) {
    // The remaining time shows only while a reward is still to be earned. A rewarded ad, or a
    // reward of 0 or less, hides it.
    return ad_ && !ad_->isRewarded() && ad_->reward() > 0;
}

}  // namespace velotra
