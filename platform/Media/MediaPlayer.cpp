/*
 * Keeps a player's position as an anchor: the seconds in anchor_ at the monotonic time
 * anchorTime_, moving on at rate_ while the item is ready and not at its end. Every change (play,
 * pause, seek, a settled item) re-anchors at the current position under the player's lock. It also
 * replaces the single main-run-loop timer for the item's end, whose firing marks the end and posts
 * the did-play-to-end notification. The locked methods take the player's lock and then the item's,
 * through the item's getters.
 */
#include <velotra/platform/Media/MediaPlayer.h>

#include <velotra/platform/Media/MediaEngine.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>

#include <algorithm>
#include <cmath>

namespace velotra::platform {
namespace {

constexpr std::int32_t kTimescale = MediaItem::kTimescale;
// A timer due at the end may fire a rounding step early; closer than this is the end.
constexpr double kEndSlack = 1e-6;

Clock::MonoTime monotonicNow() { return Services::clock()->monotonicNow(); }

}  // namespace

MediaItem::Status MediaItem::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

MediaTime MediaItem::duration() const {
    std::lock_guard lock(mutex_);
    return status_ == Status::ReadyToPlay ? MediaTime::fromSeconds(duration_, kTimescale) : MediaTime::invalid();
}

std::optional<Error> MediaItem::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// The back-reference is set before load is posted, so the engine's report can reach this player.
// Weak pointers let the posted load skip a player or item that is gone.
std::shared_ptr<MediaPlayer> MediaPlayer::create(const URL& url) {
    auto item = std::make_shared<MediaItem>(url);
    std::shared_ptr<MediaPlayer> player(new MediaPlayer(item, MediaEngine::makeDefault()));
    {
        std::lock_guard lock(item->mutex_);
        item->player_ = player;
    }
    std::weak_ptr<MediaEngine> engine = player->engine_;
    std::weak_ptr<MediaItem> weakItem = item;
    RunLoop::main().post([engine, weakItem] {
        auto e = engine.lock();
        auto i = weakItem.lock();
        if (e && i) e->load(i);
    });
    return player;
}

MediaPlayer::MediaPlayer(std::shared_ptr<MediaItem> item, std::shared_ptr<MediaEngine> engine)
    : item_(std::move(item)), engine_(std::move(engine)), anchorTime_(monotonicNow()) {}

MediaPlayer::~MediaPlayer() {
    if (endTimer_) endTimer_->invalidate();
}

bool MediaPlayer::advancingLocked() const {
    return rate_ > 0 && !atEnd_ && item_->status() == MediaItem::Status::ReadyToPlay;
}

double MediaPlayer::positionLocked(Clock::MonoTime now) const {
    if (!advancingLocked()) return anchor_;
    const double elapsed = std::chrono::duration<double>(now - anchorTime_).count();
    // Clamping to the duration keeps a late read from passing the end, and a negative elapsed time
    // counts as 0.
    return std::min(anchor_ + std::max(0.0, elapsed) * rate_, item_->duration().seconds());
}

void MediaPlayer::rescheduleLocked(Clock::MonoTime now) {
    anchorTime_ = now;
    if (endTimer_) endTimer_->invalidate();
    endTimer_.reset();
    if (!advancingLocked()) return;
    // This is the time left at rate 1, the only nonzero rate play() sets. A 30-second item
    // anchored at 12 seconds schedules the timer 18 seconds out.
    const double left = std::max(0.0, item_->duration().seconds() - anchor_);
    std::weak_ptr<MediaPlayer> weak = weak_from_this();
    endTimer_ = RunLoop::main().postAfter(seconds(left), [weak] {
        if (auto self = weak.lock()) self->reachEnd();
    });
}

void MediaPlayer::play() {
    std::lock_guard lock(mutex_);
    const auto now = monotonicNow();
    anchor_ = positionLocked(now);
    // Once at the end the player stays paused; only seek clears atEnd_.
    if (atEnd_) return;
    rate_ = 1;
    rescheduleLocked(now);
}

void MediaPlayer::pause() {
    std::lock_guard lock(mutex_);
    const auto now = monotonicNow();
    anchor_ = positionLocked(now);
    rate_ = 0;
    rescheduleLocked(now);
}

float MediaPlayer::rate() const {
    std::lock_guard lock(mutex_);
    return rate_;
}

bool MediaPlayer::isMuted() const {
    std::lock_guard lock(mutex_);
    return muted_;
}

void MediaPlayer::setMuted(bool muted) {
    std::lock_guard lock(mutex_);
    muted_ = muted;
}

MediaTime MediaPlayer::currentTime() const {
    std::lock_guard lock(mutex_);
    return MediaTime::fromSeconds(positionLocked(monotonicNow()), kTimescale);
}

void MediaPlayer::seek(MediaTime time, MediaTime, MediaTime) {
    const double target = time.seconds();
    if (std::isnan(target)) return;
    std::lock_guard lock(mutex_);
    const auto now = monotonicNow();
    double upper = item_->duration().seconds();
    // When the duration reads as NaN, only the lower bound applies. A seek to -3 gives 0, and a
    // seek to 50 on a 30-second item gives 30.
    if (std::isnan(upper)) upper = target;
    anchor_ = std::clamp(target, 0.0, std::max(0.0, upper));
    atEnd_ = false;
    rescheduleLocked(now);
}

void MediaPlayer::itemChanged() {
    std::lock_guard lock(mutex_);
    const auto now = monotonicNow();
    // A play() made before the item settled takes effect here, because the reschedule starts the
    // end timer once the item is ready and the rate is 1.
    if (item_->status() == MediaItem::Status::Failed) rate_ = 0;
    const double duration = item_->duration().seconds();
    if (!std::isnan(duration)) anchor_ = std::min(anchor_, duration);
    rescheduleLocked(now);
}

void MediaPlayer::reachEnd() {
    {
        std::lock_guard lock(mutex_);
        if (!advancingLocked()) return;
        const auto now = monotonicNow();
        const double duration = item_->duration().seconds();
        const double position = positionLocked(now);
        // A timer that fired early is set again for the time that remains instead of ending
        // playback.
        if (position < duration - kEndSlack) {
            anchor_ = position;
            rescheduleLocked(now);
            return;
        }
        anchor_ = duration;
        atEnd_ = true;
        rate_ = 0;
        rescheduleLocked(now);
    }
    // The notification is posted after the lock is released, so observers may call back into the
    // player.
    NotificationCenter::defaultCenter().post(kMediaItemDidPlayToEndTimeNotification, item_);
}

}  // namespace velotra::platform
