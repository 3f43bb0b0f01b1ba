#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/Media/MediaTime.h>
#include <velotra/platform/RunLoop/Clock.h>

#include <memory>
#include <mutex>
#include <optional>

namespace velotra::platform {

class MediaEngine;
class MediaPlayer;
class Timer;

/// Posted on the main thread when an item has played to its end; the object
/// is the MediaItem (posted as std::shared_ptr<MediaItem>).
inline constexpr const char* kMediaItemDidPlayToEndTimeNotification = "VelotraMediaItemDidPlayToEndTime";

/// One item of a player: its URL and, once the engine has read it, its
/// duration or its error. Thread-safe reads.
class VELOTRAPLATFORM_EXPORT MediaItem {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };
    /// The time scale of the item's and its player's times: a duration whose
    /// ticks at this scale do not fit a media time cannot play.
    static constexpr std::int32_t kTimescale = 1000000;

    explicit MediaItem(URL url) : url_(std::move(url)) {}

    const URL& url() const { return url_; }
    Status status() const;
    /// Invalid (NaN seconds) until the item is ready.
    MediaTime duration() const;
    /// Why the item cannot play; nil unless it failed.
    std::optional<Error> error() const;

private:
    friend class MediaEngine;
    friend class MediaPlayer;
    URL url_;
    mutable std::mutex mutex_;
    Status status_ = Status::Unknown;
    double duration_ = 0;
    std::optional<Error> error_;
    std::weak_ptr<MediaPlayer> player_;
};

/// A media player for one URL, on the clock. Nothing is decoded or drawn:
/// the player knows its item's duration (from its engine) and keeps a
/// position that advances on the installed clock while it plays and the item
/// is ready. At the end it stops and posts
/// kMediaItemDidPlayToEndTimeNotification with the item; play() at the end
/// does nothing until a seek. Seeks apply at once, clamped to the item.
///
/// Made on any thread; create(), seek() and setMuted() may be called off the
/// main thread, everything else is main-thread use. The item loads on a later
/// main-queue turn through the engine. The player holds its item and engine.
class VELOTRAPLATFORM_EXPORT MediaPlayer : public std::enable_shared_from_this<MediaPlayer> {
public:
    /// A player with an item for `url`, its engine from MediaEngine::makeDefault().
    static std::shared_ptr<MediaPlayer> create(const URL& url);
    ~MediaPlayer();

    std::shared_ptr<MediaItem> currentItem() const { return item_; }

    void play();
    void pause();
    /// 1 while told to play (also while the item is still loading), else 0.
    float rate() const;

    bool isMuted() const;
    void setMuted(bool muted);

    /// The position, at a timescale of 1000000.
    MediaTime currentTime() const;
    /// Moves to `time` at once (tolerances are accepted; seeks are exact).
    void seek(MediaTime time, MediaTime toleranceBefore = MediaTime::zero(),
              MediaTime toleranceAfter = MediaTime::zero());

private:
    friend class MediaEngine;
    MediaPlayer(std::shared_ptr<MediaItem> item, std::shared_ptr<MediaEngine> engine);
    void itemChanged();
    double positionLocked(Clock::MonoTime now) const;
    bool advancingLocked() const;
    void rescheduleLocked(Clock::MonoTime now);
    void reachEnd();

    std::shared_ptr<MediaItem> item_;
    std::shared_ptr<MediaEngine> engine_;
    mutable std::mutex mutex_;
    float rate_ = 0;
    bool muted_ = false;
    double anchor_ = 0;            // position at anchorTime_
    Clock::MonoTime anchorTime_{};
    bool atEnd_ = false;
    std::shared_ptr<Timer> endTimer_;
};

}  // namespace velotra::platform
