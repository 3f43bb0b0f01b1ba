/*
 * Implements a media area with an image view and, for videos, a video player stacked directly
 * above it and pinned to the same edges. Every load goes through loadImageAtUrl, which detaches
 * and resets the player before the thumbnail or image loads. The video loads then reattach the
 * player and set isVideo_. Window moves register or deregister the view with the shared impression
 * tracker, whose visibility callbacks start or pause the player only while it shows the picture.
 */
#include <velotra/Libraries/MivoMediaView/MivoMediaView.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/platform/Media/PlayerLayerView.h>
#include <velotra/platform/UI/ImageLoader.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/Window.h>

#include <utility>

namespace velotra {

std::shared_ptr<MivoMediaView> MivoMediaView::create(platform::Rect frame) {
    auto view = std::make_shared<MivoMediaView>(frame);
    // initialize runs after make_shared because it calls shared_from_this, which needs the owning
    // shared_ptr to exist, and because a subclass override must dispatch virtually.
    view->initialize();
    return view;
}

MivoMediaView::MivoMediaView(platform::Rect frame) : View(frame) {}

MivoMediaView::~MivoMediaView() = default;

void MivoMediaView::initialize() {
    // Guards against a second build, which would stack another image view and replace the player.
    if (initialized_) return;
    initialized_ = true;
    imageView_ = std::make_shared<platform::ImageView>(bounds());
    imageView_->setContentMode(ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    // Index 0 keeps the image view beneath everything, so attachVideoView can put the player
    // directly above it.
    insertSubview(imageView_, 0);
    imageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    platform::LayoutConstraint::pinEdges(imageView_, shared_from_this());

    videoPlayer_ = MivoVideoPlayer::create();
    videoPlayer_->setClipsToBounds(true);
    videoPlayer_->setTranslatesAutoresizingMaskIntoConstraints(false);
}

void MivoMediaView::layoutSubviews() {
    View::layoutSubviews();
    const double radius = layer()->cornerRadius;
    // The player takes the radius even while detached; null members are skipped.
    for (const std::shared_ptr<platform::View>& view :
         {std::static_pointer_cast<platform::View>(imageView_), std::static_pointer_cast<platform::View>(videoPlayer_)})
        if (view) view->layer()->cornerRadius = radius;
}

void MivoMediaView::setFillMode(MivoMediaViewFillMode fillMode) {
    fillMode_ = fillMode;
    // Only the value 1 fills; 0, 2 or -1 all fall to aspect fit.
    const bool fill = fillMode == MivoMediaViewFillModeAspectFill;
    if (imageView_) imageView_->setContentMode(fill ? ContentMode::ScaleAspectFill : ContentMode::ScaleAspectFit);
    if (videoPlayer_)
        videoPlayer_->setVideoGravity(fill ? platform::video_gravity::kResizeAspectFill
                                           : platform::video_gravity::kResizeAspect);
}

// MARK: Loading

void MivoMediaView::loadImageAtUrl(const std::optional<platform::URL>& url) {
    // isVideo_ drops first, so shouldTrackImpression answers false from here on even when no url
    // follows.
    isVideo_ = false;
    detachVideoView();
    // A missing url still detaches the player, and it leaves whatever image was last loaded.
    if (!url || !imageView_) return;
    if (auto loader = platform::ImageLoader::shared()) loader->load(*url, imageView_);
}

void MivoMediaView::loadVideoAtUrl(const platform::URL& url, bool autoPlay,
                                   const std::optional<platform::URL>& thumbnailImageUrl, double fromSecond,
                                   bool mute) {
    // The image step runs first because it detaches and resets the player; attaching afterwards
    // gives a fresh player. isVideo_ is set last because the image step clears it.
    loadImageAtUrl(thumbnailImageUrl);
    attachVideoView();
    videoPlayer_->loadVideoAtUrl(url, autoPlay, fromSecond, mute);
    isVideo_ = true;
}

void MivoMediaView::loadVideoAtVastTag(const std::string& tag, bool autoPlay,
                                       const std::optional<platform::URL>& thumbnailImageUrl, double fromSecond,
                                       bool mute) {
    loadImageAtUrl(thumbnailImageUrl);
    attachVideoView();
    videoPlayer_->loadVideoAtVastTag(tag, autoPlay, fromSecond, mute);
    isVideo_ = true;
}

void MivoMediaView::loadVideoWithMivoPlayer(const std::shared_ptr<MivoPlayerProtocol>& engine, bool autoPlay,
                                            const std::optional<platform::URL>& thumbnailImageUrl) {
    loadImageAtUrl(thumbnailImageUrl);
    attachVideoView();
    videoPlayer_->loadVideoWithMivoPlayer(engine, autoPlay);
    isVideo_ = true;
}

void MivoMediaView::didEnterFullscreen() { videoPlayer_->showControlForFullscreenMode(); }

void MivoMediaView::didExitFullscreen() { videoPlayer_->hideControlForFullscreenMode(); }

// MARK: Player attachment

void MivoMediaView::attachVideoView() {
    // Old pins are deactivated before new ones are made, so re-attaching never leaves duplicate
    // constraints.
    insertSubviewAbove(videoPlayer_, imageView_);
    platform::LayoutConstraint::deactivate(playerPins_);
    playerPins_ = platform::LayoutConstraint::pinEdges(videoPlayer_, shared_from_this());
    videoPlayer_->layer()->cornerRadius = layer()->cornerRadius;
}

void MivoMediaView::detachVideoView() {
    // std::exchange empties playerPins_ as the pins are deactivated, so a later attach finds
    // nothing left to deactivate.
    platform::LayoutConstraint::deactivate(std::exchange(playerPins_, {}));
    videoPlayer_->removeFromSuperview();
    videoPlayer_->reset();
    videoPlayer_->detachView();
}

// MARK: Window and visibility

void MivoMediaView::didMoveToWindow() {
    View::didMoveToWindow();
    auto self = shared_from_this();
    auto& tracker = MivoImpressionTracker::sharedInstance();
    // Entering any window registers the view. Leaving deregisters it and pauses a player that
    // shows the picture, so video off-window does not keep running.
    if (window()) {
        tracker.registerView(self);
        return;
    }
    tracker.deregisterView(self);
    if (videoPlayer_->showsPicture()) videoPlayer_->pause();
}

// While another view shows the video (the fullscreen screen's player), that
// view's visibility governs it, not this one's: its player starts, pauses and
// counts what is seen there.
void MivoMediaView::viewBecomeVisible() {
    // Images, and players whose picture another view shows, are ignored. Autoplay needs the
    // delegate's explicit yes and an unfinished video, and syncUI runs either way.
    if (!isVideo_ || !videoPlayer_->showsPicture()) return;
    auto delegate = videoPlayer_->delegate();
    if (delegate && delegate->MivoVideoPlayerShouldAutoPlay(*videoPlayer_).value_or(false) &&
        !videoPlayer_->isFinished())
        videoPlayer_->startAutoPlay();
    videoPlayer_->syncUI();
}

void MivoMediaView::viewBecomeInvisible() {
    if (videoPlayer_->showsPicture()) videoPlayer_->pause();
}

}  // namespace velotra
