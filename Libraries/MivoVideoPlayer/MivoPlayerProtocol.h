#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Media/MediaError.h>
#include <velotra/platform/Media/MediaTime.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra::platform {
class View;
}

namespace velotra {

/// Posted by a playback engine, with itself as the object (posted as
/// std::shared_ptr<MivoPlayerProtocol>), when its video has ended. Every
/// video player that holds that engine reacts.
inline constexpr const char* MivoPlayerDidFinishPlayingNotification = "MivoPlayerDidFinishPlayingNotification";

/// The playback engine behind a MivoVideoPlayer: MivoAVPlayer for a video
/// URL, MivoImaPlayer for a VAST document. An engine is shared: the inline
/// and the fullscreen player may hold the same one, and its picture moves to
/// whichever attached it last. Main thread, except where an engine says so.
class VELOTRANATIVE_EXPORT MivoPlayerProtocol {
public:
    virtual ~MivoPlayerProtocol() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void replay() = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isFinished() const = 0;
    virtual platform::MediaTime currentTime() const = 0;
    virtual void seekToTime(platform::MediaTime time) = 0;
    /// `seekToTime:toleranceBefore:toleranceAfter:` - a seek that may land that
    /// much before or after `time`.
    virtual void seekToTime(platform::MediaTime time, platform::MediaTime toleranceBefore,
                            platform::MediaTime toleranceAfter) = 0;
    /// `attachView:` - puts the engine's picture into `view`, filling it.
    virtual void attachView(const std::shared_ptr<platform::View>& view) = 0;
    virtual void detachView() = 0;
    /// The view the engine's picture is in now (the one last given to
    /// attachView, until detachView); null when it is in none. An engine that
    /// cannot tell answers null too: its player then takes its own view as
    /// the picture's.
    virtual std::shared_ptr<platform::View> attachedView() const { return nullptr; }
    virtual bool muted() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual platform::MediaTime duration() const = 0;
    virtual std::optional<platform::Error> error() const = 0;
    /// A gravity of platform::video_gravity; nil when the engine has none.
    virtual std::optional<std::string> videoGravity() const = 0;
    virtual void setVideoGravity(const std::string& gravity) = 0;
};

}  // namespace velotra
