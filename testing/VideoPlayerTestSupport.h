/*
 * Fakes for video player tests. FakeMivoEngine keeps a stored position as of a start instant.
 * While playing, it adds the time passed on the installed clock, capped at the duration, and each
 * command first folds that time into the stored position. It must be owned by a shared_ptr,
 * because finish() calls shared_from_this. RecordingPlayerDelegate turns each callback into a
 * short string in heard, and returns minimum and gate as set.
 */
#pragma once

// A scriptable playback engine and a recording delegate for video player
// tests (tests only).

#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayer.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/View.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::testing {

/// A playback engine whose position advances on the installed clock while
/// it plays and stops at its duration, where it is finished. finish() ends
/// the video as an engine does (the position at the end, the finish
/// notification with itself). Every command is written to `calls`.
class FakeMivoEngine : public MivoPlayerProtocol, public std::enable_shared_from_this<FakeMivoEngine> {
public:
    // The duration is in seconds.
    explicit FakeMivoEngine(double duration = 30) : duration_(duration) {}

    // The lines are "play", "pause", "replay", "seek N.N" and "detach". attachView, setMuted,
    // setVideoGravity and finish add no line.
    std::vector<std::string> calls;
    // Only error() reads this; setting it does not change playback.
    std::optional<platform::Error> failure;

    /// The video plays to its end now.
    void finish() {
        position_ = duration_;
        playing_ = false;
        // shared_from_this throws bad_weak_ptr if no shared_ptr owns this engine.
        platform::NotificationCenter::defaultCenter().post(MivoPlayerDidFinishPlayingNotification,
                                                           std::static_pointer_cast<MivoPlayerProtocol>(shared_from_this()));
    }
    std::shared_ptr<platform::View> attachedView() const override { return attached_.lock(); }

    void play() override {
        calls.push_back("play");
        position_ = position();
        since_ = now();
        // Playing at the end stays stopped: after finish(), play() leaves the position at the
        // duration and playing_ false.
        playing_ = position_ < duration_;
    }
    void pause() override {
        calls.push_back("pause");
        position_ = position();
        playing_ = false;
    }
    void replay() override {
        calls.push_back("replay");
        // Always restarts from 0 and plays, even from the end.
        position_ = 0;
        since_ = now();
        playing_ = true;
    }
    // Turns false once the clock passes the end, even though playing_ stays set. Duration 10, play
    // at 0, clock +12 s: position() = min(10, 12) = 10, so not playing and finished.
    bool isPlaying() const override { return playing_ && position() < duration_; }
    bool isFinished() const override { return position() >= duration_; }
    // Reported on a timescale of 1,000,000, that is, in microseconds.
    platform::MediaTime currentTime() const override { return platform::MediaTime::fromSeconds(position(), 1000000); }
    void seekToTime(platform::MediaTime time) override { seekToTime(time, time, time); }
    void seekToTime(platform::MediaTime time, platform::MediaTime, platform::MediaTime) override {
        char line[48];
        // The line shows the requested time, so a seek to 45 on a 30 s video logs "seek 45.0" but
        // lands at 30.
        std::snprintf(line, sizeof line, "seek %.1f", time.seconds());
        calls.push_back(line);
        position_ = std::clamp(time.seconds(), 0.0, duration_);
        // since_ is reset so playback resumes from the new spot; playing_ is left unchanged. The
        // tolerance arguments are ignored.
        since_ = now();
    }
    void attachView(const std::shared_ptr<platform::View>& view) override { attached_ = view; }
    void detachView() override {
        calls.push_back("detach");
        attached_.reset();
    }
    bool muted() const override { return muted_; }
    void setMuted(bool muted) override { muted_ = muted; }
    platform::MediaTime duration() const override { return platform::MediaTime::fromSeconds(duration_, 1000000); }
    std::optional<platform::Error> error() const override { return failure; }
    std::optional<std::string> videoGravity() const override { return gravity_; }
    void setVideoGravity(const std::string& gravity) override { gravity_ = gravity; }

private:
    // Reads whichever clock the services hold, so installManualClock makes positions move only
    // under advanceClock.
    static platform::Clock::MonoTime now() { return platform::Services::clock()->monotonicNow(); }
    double position() const {
        if (!playing_) return position_;
        // Stored 4 s, started at T, now T+2.5 s: returns 6.5, or the duration if that is less.
        return std::min(duration_, position_ + std::chrono::duration<double>(now() - since_).count());
    }

    double duration_;
    double position_ = 0;
    // Meaningful only while playing_; every change of playing_ or position_ either resets it or
    // freezes the position first.
    platform::Clock::MonoTime since_{};
    bool playing_ = false;
    bool muted_ = false;
    std::optional<std::string> gravity_;
    // Weak, so the engine never keeps a view alive; attachedView() turns null once the view is
    // gone.
    std::weak_ptr<platform::View> attached_;
};

/// A player delegate that writes what it hears as short lines ("willStart",
/// "resumed", "paused 4.0", "passed 5.5", "finished 10.0", "tappedPlay 0",
/// "tappedMute 1", "fullscreen", "learnMore", "willReplay") and answers
/// the minimum play time and the click gate as set.
struct RecordingPlayerDelegate : MivoVideoPlayerDelegate {
    std::vector<std::string> heard;
    // Returned as the minimum play time, in seconds.
    double minimum = 0;
    // Handed back as is, so nullopt leaves the decision to the player.
    std::optional<bool> gate;

    void MivoVideoPlayerDidTappedLearnMore(MivoVideoPlayer&) override { heard.push_back("learnMore"); }
    void MivoVideoPlayerDidTappedFullscreen(MivoVideoPlayer&) override { heard.push_back("fullscreen"); }
    double MivoVideoPlayerMinimumPlayTime(MivoVideoPlayer&) override { return minimum; }
    bool MivoVideoPlayerShouldShowRemainingTime(MivoVideoPlayer&) override { return true; }
    std::optional<bool> MivoVideoPlayerShouldPlay(MivoVideoPlayer&) override { return gate; }
    void MivoVideoPlayerDidTappedPlayButton(MivoVideoPlayer&, bool wasPlaying) override {
        heard.push_back(std::string("tappedPlay ") + (wasPlaying ? "1" : "0"));
    }
    void MivoVideoPlayerDidTappedMuteButton(MivoVideoPlayer&, bool wasMuted) override {
        heard.push_back(std::string("tappedMute ") + (wasMuted ? "1" : "0"));
    }
    void MivoVideoPlayerWillStartPlayingVideo(MivoVideoPlayer&) override { heard.push_back("willStart"); }
    void MivoVideoPlayerDidResumeVideo(MivoVideoPlayer&) override { heard.push_back("resumed"); }
    void MivoVideoPlayerDidPassMinimumPlayTime(MivoVideoPlayer&, double second) override { hear("passed", second); }
    void MivoVideoPlayerDidFinishPlayingVideo(MivoVideoPlayer&, double second) override { hear("finished", second); }
    void MivoVideoPlayerDidPause(MivoVideoPlayer&, double second) override { hear("paused", second); }
    void MivoVideoPlayerWillReplayVideo(MivoVideoPlayer&) override { heard.push_back("willReplay"); }

private:
    void hear(const char* what, double second) {
        char line[64];
        // One decimal, rounded: 5.46 is written as "passed 5.5".
        std::snprintf(line, sizeof line, "%s %.1f", what, second);
        heard.push_back(line);
    }
};

}  // namespace velotra::testing
