#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/View.h>

#include <memory>

namespace velotra {

/// What an overlay's controls tell the video player. All required; each
/// takes the tapped control.
class VELOTRANATIVE_EXPORT MivoVideoPlayerOverlayDelegate {
public:
    virtual ~MivoVideoPlayerOverlayDelegate() = default;
    virtual void MivoVideoPlayerOverlayDidTappedPlayButton(platform::Control& sender) = 0;
    virtual void MivoVideoPlayerOverlayDidTappedMuteButton(platform::Control& sender) = 0;
    virtual void MivoVideoPlayerOverlayDidTappedFullscreenButton(platform::Control& sender) = 0;
    virtual void MivoVideoPlayerOverlayDidTappedLearnMoreButton(platform::Control& sender) = 0;
};

/// The controls a video player shows over its video: the replaceable base.
/// It holds the control views and forwards their taps to its delegate (the
/// player). Main thread only; the delegate is held weakly.
///
/// create() makes the controls as plain toolkit controls (play, remaining
/// time, fullscreen, mute, learn more, the last hidden). The default look (its
/// images, sizes and corner places) is the default overlay's, which the
/// player installs in their place once it exists; a host may install its own
/// with MivoVideoPlayer::setOverlay.
class VELOTRANATIVE_EXPORT MivoVideoPlayerOverlay : public platform::View {
public:
    /// An overlay with its controls.
    static std::shared_ptr<MivoVideoPlayerOverlay> create(platform::Rect frame = {});
    using View::View;

    /// `setDelegate:` - stored weakly; when not null it becomes a
    /// touch-up-inside target of the play, fullscreen, mute and learn-more
    /// buttons that exist now. Earlier delegates' targets stay.
    void setDelegate(const std::shared_ptr<MivoVideoPlayerOverlayDelegate>& delegate);
    std::shared_ptr<MivoVideoPlayerOverlayDelegate> delegate() const { return delegate_.lock(); }

    /// `videoPlayTimeUpdated:minimumTimeForReward:videoLength:` - the seconds
    /// left until the minimum: shown as whole seconds (truncated) while 0 or
    /// more, the label hidden when negative or not a number. The length is not used.
    void videoPlayTimeUpdated(double playTime, double minimumTimeForReward, double videoLength);

    std::shared_ptr<platform::Button> playButton;
    std::shared_ptr<platform::Button> muteButton;
    std::shared_ptr<platform::Button> fullscreenButton;
    std::shared_ptr<platform::Label> remainingTimeLabel;
    std::shared_ptr<platform::Button> learnMoreButton;
    /// Declared only: the player's finished panel carries its replay button.
    std::shared_ptr<platform::Button> replayButton;

    std::string className() const override { return "MivoVideoPlayerOverlay"; }

private:
    std::weak_ptr<MivoVideoPlayerOverlayDelegate> delegate_;
};

}  // namespace velotra
