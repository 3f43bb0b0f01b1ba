#pragma once

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Media/MediaError.h>

#include <functional>
#include <memory>

namespace velotra::testing {
class MediaEngineTestAccess;
}

namespace velotra::platform {

class MediaItem;

/// The back end of a media player: it finds out what an item holds and
/// reports it through the protected calls below. Everything else (position on
/// the clock, rate, seeks, the end of the item and its notification) is the
/// player's, so every engine plays alike. Main thread only.
///
/// Two engines: HTTPMediaEngine, the Linux default, which reads the duration
/// from the media file itself, and the test catalogue in testing/.
class MediaEngine : public std::enable_shared_from_this<MediaEngine> {
public:
    using Factory = std::function<std::shared_ptr<MediaEngine>()>;

    virtual ~MediaEngine();

    /// The engine of a new player: the installed factory's (tests install
    /// one through testing::MediaEngineTestAccess), else the Linux default.
    static std::shared_ptr<MediaEngine> makeDefault();

    /// Finds out what `item` holds and reports ready() or fail(), never
    /// inside this call. The item is held weakly meanwhile.
    virtual void load(const std::shared_ptr<MediaItem>& item) = 0;

private:
    friend class testing::MediaEngineTestAccess;
    /// Installs the factory new players take their engine from; an empty one
    /// puts the default back.
    static void setDefaultFactory(Factory factory);

protected:
    /// `item` can play: its duration in seconds (finite, 0 or more).
    static void ready(const std::shared_ptr<MediaItem>& item, double durationSeconds);
    /// `item` cannot play.
    static void fail(const std::shared_ptr<MediaItem>& item, const Error& error);
};

}  // namespace velotra::platform
