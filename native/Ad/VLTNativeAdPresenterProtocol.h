#pragma once

namespace velotra {

/// What a native ad view tells its presenter: the media view is ready, the
/// impression tracker counted the view, a click passed the host's gate, and
/// the video player's taps and milestones. Main thread only.
class VLTNativeAdPresenterProtocol {
public:
    virtual ~VLTNativeAdPresenterProtocol() = default;

    virtual void mediaViewPrepared() = 0;
    virtual bool shouldAutoPlayVideo() = 0;
    virtual void playButtonTapped() = 0;
    virtual void pauseButtonTapped() = 0;
    virtual void fullscreenButtonTapped() = 0;
    virtual void learnMoreButtonTapped() = 0;
    virtual void muteButtonTapped() = 0;
    virtual void unmuteButtonTapped() = 0;
    virtual void impressed() = 0;
    virtual void clicked() = 0;
    virtual void videoWillPlaying() = 0;
    virtual void videoPassedMinimumPlayTime(double second) = 0;
    virtual void videoFinished(double second) = 0;
    virtual void videoPaused(double second) = 0;
};

}  // namespace velotra
