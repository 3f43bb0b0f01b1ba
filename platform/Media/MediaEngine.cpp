/*
 * Makes the default engine through the shared factory slot and applies the two outcomes an engine
 * reports for an item. ready and fail each check their input, then settle the item's status once
 * under the item's lock. After that they tell the item's player, if it still exists, to recompute
 * its timing.
 */
#include <velotra/platform/Media/MediaEngine.h>

#include <velotra/platform/Media/EngineFactory.h>
#include <velotra/platform/Media/HTTPMediaEngine.h>
#include <velotra/platform/Media/MediaPlayer.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace velotra::platform {
MediaEngine::~MediaEngine() = default;

// HTTPMediaEngine is used when no factory is installed or when the installed one returns null.
std::shared_ptr<MediaEngine> MediaEngine::makeDefault() { return EngineFactory<MediaEngine>::make<HTTPMediaEngine>(); }

void MediaEngine::setDefaultFactory(Factory factory) { EngineFactory<MediaEngine>::install(std::move(factory)); }

void MediaEngine::ready(const std::shared_ptr<MediaItem>& item, double durationSeconds) {
    if (!item) return;
    if (!std::isfinite(durationSeconds) || durationSeconds < 0) {
        fail(item, Error(media_error::kDomain, media_error::kUnreadable, "the media file gives no usable duration"));
        return;
    }
    // A duration the item's times cannot hold, or the player's clock cannot
    // time (with room to add it to the current time), would leave the
    // position undefined and the end reached at once.
    const double clockSeconds = std::chrono::duration<double>(Clock::Duration::max()).count() / 2;
    if (!MediaTime::fromSeconds(durationSeconds, MediaItem::kTimescale).isValid() || durationSeconds > clockSeconds) {
        char seconds[64];
        std::snprintf(seconds, sizeof seconds, "%.0f", durationSeconds);
        fail(item, Error(media_error::kDomain, media_error::kUnreadable,
                         std::string("the media file gives a duration of ") + seconds +
                             " seconds, longer than a media time can hold"));
        return;
    }
    std::shared_ptr<MediaPlayer> player;
    {
        std::lock_guard lock(item->mutex_);
        if (item->status_ != MediaItem::Status::Unknown) return;  // an item settles once
        item->status_ = MediaItem::Status::ReadyToPlay;
        item->duration_ = durationSeconds;
        player = item->player_.lock();
    }
    // The player is told only after the item's lock is released, because itemChanged reads the
    // item through status() and duration(), which take that same lock.
    if (player) player->itemChanged();
}

void MediaEngine::fail(const std::shared_ptr<MediaItem>& item, const Error& error) {
    if (!item) return;
    std::shared_ptr<MediaPlayer> player;
    {
        std::lock_guard lock(item->mutex_);
        if (item->status_ != MediaItem::Status::Unknown) return;
        item->status_ = MediaItem::Status::Failed;
        item->error_ = error;
        player = item->player_.lock();
    }
    if (player) player->itemChanged();
}

}  // namespace velotra::platform
