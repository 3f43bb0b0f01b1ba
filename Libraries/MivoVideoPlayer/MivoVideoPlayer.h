#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/Libraries/MivoVideoPlayer/MivoPlayerProtocol.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayerConfig.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayerOverlay.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {
class Timer;
}

namespace velotra {

class MivoVideoPlayer;

/// Posted by a video player each time it is told to play (play and replay),
/// with its engine as the object (std::shared_ptr<MivoPlayerProtocol>; none
/// without an engine). Every player that holds another engine pauses.
inline constexpr const char* MivoVideoPlayerDidResumeNotification = "MivoVideoPlayerDidResume";

/// What a video player tells its delegate (held weakly) and asks of it, on
/// the main thread. A message the delegate leaves alone is skipped; a
/// question it does not answer (nullopt) counts as stated on it.
class VELOTRANATIVE_EXPORT MivoVideoPlayerDelegate {
public:
    virtual ~MivoVideoPlayerDelegate() = default;

    virtual void MivoVideoPlayerDidTappedLearnMore(MivoVideoPlayer& player) = 0;
    virtual void MivoVideoPlayerDidTappedFullscreen(MivoVideoPlayer& player) = 0;
    /// `MivoVideoPlayerMinimumPlayTime:` - the seconds of play that earn the
    /// reward; asked on every tick (it may change while the video plays).
    virtual double MivoVideoPlayerMinimumPlayTime(MivoVideoPlayer& player) = 0;
    /// Declared for the delegates; the player does not ask it.
    virtual bool MivoVideoPlayerShouldShowRemainingTime(MivoVideoPlayer& player) = 0;

    /// Asked by the media view before an automatic start; nullopt: no.
    virtual std::optional<bool> MivoVideoPlayerShouldAutoPlay(MivoVideoPlayer&) { return std::nullopt; }
    /// The click gate of play, fullscreen, learn more, replay and autoplay; nullopt: yes.
    virtual std::optional<bool> MivoVideoPlayerShouldPlay(MivoVideoPlayer&) { return std::nullopt; }
    /// `MivoVideoPlayerDidTappedPlayButton:wasPlaying:` - the overlay's play button
    /// was tapped; `wasPlaying` tells whether that paused or started the video.
    virtual void MivoVideoPlayerDidTappedPlayButton(MivoVideoPlayer&, bool /*wasPlaying*/) {}
    /// `MivoVideoPlayerDidTappedMuteButton:wasMuted:` - the overlay's mute button
    /// was tapped; `wasMuted` is the state before the tap.
    virtual void MivoVideoPlayerDidTappedMuteButton(MivoVideoPlayer&, bool /*wasMuted*/) {}
    virtual void MivoVideoPlayerWillStartPlayingVideo(MivoVideoPlayer&) {}
    virtual void MivoVideoPlayerDidResumeVideo(MivoVideoPlayer&) {}
    /// `MivoVideoPlayerDidPassMinimumPlayTime:atSecond:` - the video has played the
    /// seconds that earn the reward (once).
    virtual void MivoVideoPlayerDidPassMinimumPlayTime(MivoVideoPlayer&, double /*second*/) {}
    /// `MivoVideoPlayerDidFinishPlayingVideo:atSecond:` - the video reached its end.
    virtual void MivoVideoPlayerDidFinishPlayingVideo(MivoVideoPlayer&, double /*second*/) {}
    /// `MivoVideoPlayerDidPause:atSecond:` - playback paused at that second.
    virtual void MivoVideoPlayerDidPause(MivoVideoPlayer&, double /*second*/) {}
    virtual void MivoVideoPlayerWillReplayVideo(MivoVideoPlayer&) {}
};

/// The video view of the native library: it plays one engine at a time
/// (MivoPlayerProtocol), shows its picture, a control overlay and a
/// finished panel with replay and learn-more buttons, and reports every user
/// action and playback milestone to its delegate; it knows nothing of ads.
///
/// Main thread only, except that a URL engine is made on a background queue
/// and handed over on the main queue. Every load has a generation: an
/// engine handed over after a newer load began is dropped, so a reused
/// player never installs an older video last. While in a window, or while
/// another player shows its engine's picture, the player runs a 0.5 s timer
/// (default run-loop mode, holding the player weakly; stopped when it leaves
/// the window showing its own picture, takes its picture back out of any
/// window, or goes) that refreshes the controls
/// and detects when the minimum play time has passed, strictly past it, once
/// per play-through; the end of the video reports it too, then the finish.
/// Only what a person can see plays by itself or counts: an automatic start
/// (at load or by startAutoPlay) needs isVisible(), a tick counts play time
/// only while it holds, and a playing video nobody can see pauses at the
/// first tick that finds it so.
/// Each play and replay posts MivoVideoPlayerDidResumeNotification, and a
/// player that hears another engine's pauses, so one video plays at a time;
/// players that share an engine ignore each other.
///
/// The player holds its engine, overlay, views and configuration; the
/// delegate is weak. The overlay installed at creation is the
/// MivoVideoPlayerDefaultOverlay (its background at half alpha); a host may
/// install its own with setOverlay. The picture, the overlay and the finished
/// panel are pinned to the player's edges; the panel's two buttons sit one
/// above the other, 10 points apart around its middle (constraints).
class VELOTRANATIVE_EXPORT MivoVideoPlayer : public platform::View,
                                             public MivoVideoPlayerOverlayDelegate {
public:
    /// `initWithFrame:` - a player with its views built (initializeUI).
    static std::shared_ptr<MivoVideoPlayer> create(platform::Rect frame = {});
    explicit MivoVideoPlayer(platform::Rect frame);
    ~MivoVideoPlayer() override;

    /// Builds the views and observers once; create() calls it.
    virtual void initialize();

    // MARK: Public state

    void setDelegate(const std::shared_ptr<MivoVideoPlayerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<MivoVideoPlayerDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<MivoPlayerProtocol>& mivoPlayer() const { return mivoPlayer_; }
    const std::shared_ptr<MivoVideoPlayerOverlay>& overlay() const { return overlay_; }
    /// `setOverlay:` - replaces the overlay; the player becomes its delegate
    /// and puts it on top of its subviews, filling it.
    void setOverlay(const std::shared_ptr<MivoVideoPlayerOverlay>& overlay);
    const std::shared_ptr<MivoVideoPlayerConfig>& config() const { return config_; }
    /// `setConfig:` - its icons, when set, replace the finished panel's.
    void setConfig(const std::shared_ptr<MivoVideoPlayerConfig>& config);
    std::optional<std::string> videoGravity() const;
    void setVideoGravity(const std::string& gravity);

    bool isPlaying() const;
    bool isMuted() const;
    bool isFinished() const;
    double currentPlayTime() const;
    double videoLength() const;
    double minimumPlayTime();
    /// A person can see more than half of the video now
    /// (platform::seenShare): of this player, or of the player that shows
    /// the engine's picture when another one took it (the fullscreen
    /// screen's). Asked by every automatic start and by every tick that
    /// counts play time towards the minimum.
    bool isVisible() const;
    /// The view whose share is asked: the player that holds the engine's
    /// picture (this one without an engine, or when the engine cannot tell).
    std::shared_ptr<const platform::View> pictureView() const;
    /// Whether this player shows its engine's picture: no while another
    /// player shows it (the fullscreen screen's, while it is presented). A
    /// player without an engine, or whose engine cannot tell, shows its own.
    bool showsPicture() const;
    bool passedMinimumPlayTime() const { return passedMinimumPlayTime_; }
    bool shouldShowControlPanel() const { return shouldShowControlPanel_; }
    bool isPlayStarted() const { return isPlayStarted_; }

    const std::shared_ptr<platform::View>& videoView() const { return videoView_; }
    const std::shared_ptr<platform::View>& finishedPanel() const { return finishedPanel_; }
    const std::shared_ptr<platform::Button>& replayButton() const { return replayButton_; }
    const std::shared_ptr<platform::Button>& learnMoreButton() const { return learnMoreButton_; }
    const std::shared_ptr<platform::Timer>& remainingTimeTimer() const { return remainingTimeTimer_; }

    // MARK: Loading

    /// `loadVideoAtUrl:autoPlay:fromSecond:mute:` - the video of `url`, from
    /// `fromSecond`, started at once when `autoPlay`.
    void loadVideoAtUrl(const platform::URL& url, bool autoPlay, double fromSecond, bool mute);
    /// `loadVideoAtVastTag:autoPlay:fromSecond:mute:` - a VAST video starts at its beginning.
    /// The engine takes a document given by move without copying it, even a
    /// long one; one the caller keeps is copied once, here, if it will be
    /// read (MivoImaPlayer::playerWithTag), and one over the reader's bound
    /// is refused by its size, never copied.
    void loadVideoAtVastTag(const std::string& tag, bool autoPlay, double fromSecond, bool mute);
    void loadVideoAtVastTag(std::string&& tag, bool autoPlay, double fromSecond, bool mute);
    /// `loadVideoWithMivoPlayer:authPlay:` - an engine that exists already.
    void loadVideoWithMivoPlayer(const std::shared_ptr<MivoPlayerProtocol>& engine, bool authPlay);

    // MARK: Playback and controls

    void play();
    void pause();
    void replay();
    void reset();
    void startAutoPlay();
    void detachView();
    void toggleControlPanel();
    void syncUI();
    void timerTicked();
    void checkMinimumPlayTimePassed();
    void showControlForFullscreenMode();
    void hideControlForFullscreenMode();
    void replayButtonTapped();
    void learnMoreButtonTapped();

    void MivoVideoPlayerOverlayDidTappedPlayButton(platform::Control& sender) override;
    void MivoVideoPlayerOverlayDidTappedMuteButton(platform::Control& sender) override;
    void MivoVideoPlayerOverlayDidTappedFullscreenButton(platform::Control& sender) override;
    void MivoVideoPlayerOverlayDidTappedLearnMoreButton(platform::Control& sender) override;

    void willMoveToWindow(const std::shared_ptr<platform::Window>& newWindow) override;
    std::string className() const override { return "MivoVideoPlayer"; }

private:
    bool shouldPlay();
    void loadVastEngine(std::shared_ptr<MivoPlayerProtocol> engine, bool autoPlay, double fromSecond, bool mute);
    void handOver(std::uint64_t generation, const std::shared_ptr<MivoPlayerProtocol>& engine, bool autoPlay);
    void playerResume(const platform::Notification& notification);
    void playerDidFinishPlaying(const platform::Notification& notification);
    bool isOwnEngine(const platform::Notification& notification) const;
    void stopTimer();

    std::shared_ptr<platform::TapGestureRecognizer> tapGestureRecognizer_;
    std::shared_ptr<platform::View> videoView_;
    std::shared_ptr<platform::View> finishedPanel_;
    std::shared_ptr<platform::Button> replayButton_;
    std::shared_ptr<platform::Button> learnMoreButton_;
    std::shared_ptr<platform::Timer> remainingTimeTimer_;
    bool shouldShowControlPanel_ = false;
    bool passedMinimumPlayTime_ = false;
    bool isPlayStarted_ = false;
    std::weak_ptr<MivoVideoPlayerDelegate> delegate_;
    std::shared_ptr<MivoPlayerProtocol> mivoPlayer_;
    std::shared_ptr<MivoVideoPlayerOverlay> overlay_;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> overlayPins_;  // the overlay to the player's edges
    std::shared_ptr<MivoVideoPlayerConfig> config_;
    std::uint64_t loadGeneration_ = 0;
    bool initialized_ = false;
    platform::ObserverToken finishObserver_;
    platform::ObserverToken resumeObserver_;
};

}  // namespace velotra
