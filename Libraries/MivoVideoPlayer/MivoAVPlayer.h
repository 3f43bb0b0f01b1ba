#pragma once

#include <velotra/Libraries/MivoVideoPlayer/MivoPlayerProtocol.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/Media/PlayerLayerView.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>

#include <memory>

namespace velotra::platform {
class MediaPlayer;
}

namespace velotra {

/// The view that shows a URL engine's picture: a player layer view.
class MivoAVPlayerView : public platform::PlayerLayerView {
public:
    using PlayerLayerView::PlayerLayerView;
    /// The view itself: its layer is the player layer.
    PlayerLayerView& playerLayer() { return *this; }
    std::string className() const override { return "MivoAVPlayerView"; }
};

/// The playback engine for a video URL, over a platform media player.
///
/// Made on any thread (the video player makes it on a background queue) and
/// may be told to mute and seek there; everything else is main-thread use
/// (the picture view's operations are checked in debug builds, see
/// platform/RunLoop/MainThread.h). Its picture view is built on a later
/// main-queue turn. It is finished from
/// the last 0.1 s of its item on, and stays so at the end until a seek or a
/// replay. When its item plays to its end it posts
/// MivoPlayerDidFinishPlayingNotification with itself. It holds its platform
/// player and its view.
class MivoAVPlayer : public MivoPlayerProtocol,
                                          public std::enable_shared_from_this<MivoAVPlayer> {
public:
    /// `playerWithURL:` - a platform player for `url`, sought to 0.
    static std::shared_ptr<MivoAVPlayer> playerWithURL(const platform::URL& url);
    /// `initWithPlayer:`
    static std::shared_ptr<MivoAVPlayer> create(std::shared_ptr<platform::MediaPlayer> player);
    ~MivoAVPlayer() override;

    const std::shared_ptr<platform::MediaPlayer>& player() const { return player_; }
    /// Null until built on the main queue. Main thread only.
    std::shared_ptr<MivoAVPlayerView> playerView() const;

    void play() override;
    void pause() override;
    void replay() override;
    bool isPlaying() const override;
    bool isFinished() const override;
    platform::MediaTime currentTime() const override;
    void seekToTime(platform::MediaTime time) override;
    void seekToTime(platform::MediaTime time, platform::MediaTime toleranceBefore,
                    platform::MediaTime toleranceAfter) override;
    void attachView(const std::shared_ptr<platform::View>& view) override;
    void detachView() override;
    std::shared_ptr<platform::View> attachedView() const override;
    bool muted() const override;
    void setMuted(bool muted) override;
    platform::MediaTime duration() const override;
    std::optional<platform::Error> error() const override;
    std::optional<std::string> videoGravity() const override;
    void setVideoGravity(const std::string& gravity) override;

private:
    explicit MivoAVPlayer(std::shared_ptr<platform::MediaPlayer> player);
    std::shared_ptr<MivoAVPlayerView> initPlayerView();
    void playerDidFinishPlaying(const platform::Notification& notification);

    std::shared_ptr<platform::MediaPlayer> player_;
    std::shared_ptr<MivoAVPlayerView> playerView_;  // main thread
    platform::ObserverToken endObserver_;
};

}  // namespace velotra
