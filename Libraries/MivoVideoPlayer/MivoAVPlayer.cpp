/*
 * Wraps a platform media player as a MivoPlayerProtocol engine. Creation seeks the player to zero,
 * then schedules the picture view on the main run loop and subscribes to the item-end
 * notification, both through weak references, so neither keeps the engine alive. Playback, mute
 * and seek calls forward to the player when there is one. View calls build the picture view lazily
 * on the main thread and pin it to the holder's edges. When the player's current item ends, the
 * engine reposts that as MivoPlayerDidFinishPlayingNotification with itself as the object, and the
 * destructor removes its observer.
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoAVPlayer.h>

#include <velotra/platform/Media/MediaPlayer.h>
#include <velotra/platform/RunLoop/MainThread.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <cmath>

namespace velotra {

namespace {
// The timescale given to fromSeconds for the initial zero seek.
constexpr std::int32_t kPlayerSeekTimescale = 10000;
// Seconds before the item's duration from which isFinished reports true.
constexpr double kFinishedMargin = 0.1;
}  // namespace

// The seek uses zero before and after tolerances, so the new player sits exactly at 0 before
// anything plays.
std::shared_ptr<MivoAVPlayer> MivoAVPlayer::playerWithURL(const platform::URL& url) {
    auto player = platform::MediaPlayer::create(url);
    const auto zero = platform::MediaTime::fromSeconds(0, kPlayerSeekTimescale);
    player->seek(zero, zero, zero);
    return create(std::move(player));
}

// The engine is held by a shared_ptr before any weak_ptr is taken, so the posted task and the
// observer can refer to it weakly. If the engine is released before the main queue runs the task,
// the lock fails and no view is built.
std::shared_ptr<MivoAVPlayer> MivoAVPlayer::create(std::shared_ptr<platform::MediaPlayer> player) {
    std::shared_ptr<MivoAVPlayer> engine(new MivoAVPlayer(std::move(player)));
    std::weak_ptr<MivoAVPlayer> weak = engine;
    platform::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) self->initPlayerView();
    });
    // This observer fires for every item's end, not only this player's; playerDidFinishPlaying
    // filters them. The token is kept so the destructor can remove the observer.
    engine->endObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kMediaItemDidPlayToEndTimeNotification, [weak](const platform::Notification& n) {
            if (auto self = weak.lock()) self->playerDidFinishPlaying(n);
        });
    return engine;
}

MivoAVPlayer::MivoAVPlayer(std::shared_ptr<platform::MediaPlayer> player) : player_(std::move(player)) {}

MivoAVPlayer::~MivoAVPlayer() {
    // Removing the observer detaches the closure from the default centre; its weak capture would
    // already fail to lock once the engine is gone.
    if (endObserver_) endObserver_->remove();
}

std::shared_ptr<MivoAVPlayerView> MivoAVPlayer::playerView() const {
    platform::checkMainThread("MivoAVPlayer::playerView");
    return playerView_;
}

// Builds the view only on the first call; later calls return the same view. It is reached from the
// posted task, attachView and setVideoGravity, and whichever comes first builds it.
std::shared_ptr<MivoAVPlayerView> MivoAVPlayer::initPlayerView() {
    platform::checkMainThread("MivoAVPlayer::initPlayerView");
    if (!playerView_) {
        playerView_ = std::make_shared<MivoAVPlayerView>();
        playerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        playerView_->setPlayer(player_);
        playerView_->setVideoGravity(platform::video_gravity::kResizeAspectFill);
        playerView_->setNeedsDisplayOnBoundsChange(true);
    }
    return playerView_;
}

void MivoAVPlayer::playerDidFinishPlaying(const platform::Notification& notification) {
    // The notification's object is compared with the player's current item. In the test, the end
    // of b's item does not make a post for a.
    if (!player_ || !notification.isObject(std::shared_ptr<void>(player_->currentItem()))) return;
    platform::NotificationCenter::defaultCenter().post(MivoPlayerDidFinishPlayingNotification,
                                                       std::static_pointer_cast<MivoPlayerProtocol>(shared_from_this()));
}

void MivoAVPlayer::play() {
    if (player_) player_->play();
}

void MivoAVPlayer::pause() {
    if (player_) player_->pause();
}

void MivoAVPlayer::replay() {
    if (!player_) return;
    // Seeking back to zero moves currentTime away from the end, which clears isFinished, and play
    // then restarts the item.
    player_->seek(platform::MediaTime::zero());
    player_->play();
}

// A rate above zero counts as playing; with no player the answer is false.
bool MivoAVPlayer::isPlaying() const { return player_ && player_->rate() > 0.0f; }

bool MivoAVPlayer::isFinished() const {
    // NaN while the duration is unknown: never finished then.
    return currentTime().seconds() + kFinishedMargin > duration().seconds();
}

platform::MediaTime MivoAVPlayer::currentTime() const {
    return player_ ? player_->currentTime() : platform::MediaTime{};
}

void MivoAVPlayer::seekToTime(platform::MediaTime time) {
    if (player_) player_->seek(time);
}

void MivoAVPlayer::seekToTime(platform::MediaTime time, platform::MediaTime before, platform::MediaTime after) {
    if (player_) player_->seek(time, before, after);
}

// The picture is first removed from any earlier holder, so attaching to a second view leaves the
// first empty. A null view therefore just detaches. pinEdges makes the picture follow the holder's
// bounds on layout.
void MivoAVPlayer::attachView(const std::shared_ptr<platform::View>& view) {
    auto picture = initPlayerView();
    picture->removeFromSuperview();
    if (!view) return;
    view->addSubview(picture);
    platform::LayoutConstraint::pinEdges(picture, view);
}

void MivoAVPlayer::detachView() {
    // playerView rather than initPlayerView, so detaching never builds a view.
    if (auto picture = playerView()) picture->removeFromSuperview();
}

std::shared_ptr<platform::View> MivoAVPlayer::attachedView() const {
    auto picture = playerView();
    return picture ? picture->superview() : nullptr;
}

bool MivoAVPlayer::muted() const { return player_ && player_->isMuted(); }

void MivoAVPlayer::setMuted(bool muted) {
    if (player_) player_->setMuted(muted);
}

platform::MediaTime MivoAVPlayer::duration() const {
    // An empty MediaTime when there is no player or no current item.
    if (!player_ || !player_->currentItem()) return platform::MediaTime{};
    return player_->currentItem()->duration();
}

std::optional<platform::Error> MivoAVPlayer::error() const {
    // The stand-in's player has no failure of its own: its item's is the one.
    if (!player_ || !player_->currentItem()) return std::nullopt;
    return player_->currentItem()->error();
}

// nullopt until the picture view has been built.
std::optional<std::string> MivoAVPlayer::videoGravity() const {
    auto picture = playerView();
    if (!picture) return std::nullopt;
    return picture->videoGravity();
}

void MivoAVPlayer::setVideoGravity(const std::string& gravity) {
    // On the main thread, where the view may be built now.
    initPlayerView()->setVideoGravity(gravity);
}

}  // namespace velotra
