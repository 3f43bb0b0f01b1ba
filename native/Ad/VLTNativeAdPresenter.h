#pragma once

#include <velotra/native/Ad/VLTAdParticipatedNotification.h>
#include <velotra/native/Ad/VLTNativeAdInteractorProtocol.h>
#include <velotra/native/Ad/VLTNativeAdPresenterProtocol.h>
#include <velotra/native/Ad/VLTNativeAdViewProtocol.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>

#include <memory>

namespace velotra {

class VLTAd;

/// The logic of one native ad view for one ad: which media to render, whether
/// a video starts by itself, what an impression, a click and each video event
/// do, when a reward is requested and how its result reaches the view, and
/// the participation notice that keeps every view of the same ad in step.
///
/// Trust: the ad's URLs come from the ad server; a click URL that is missing
/// or is no URL opens nothing and starts no check.
///
/// Lifetime: the view owns its presenter and the presenter holds the view
/// weakly. Pending click work (a landing reward, a conversion or landing
/// check) holds the presenter strongly until it reports; a reward request
/// after a video milestone holds it weakly. Every report carries this
/// presenter's own ad, so a view that meanwhile shows another ad can tell.
/// Main thread only. Make it with create().
class VLTNativeAdPresenter : public VLTNativeAdPresenterProtocol,
                                                  public std::enable_shared_from_this<VLTNativeAdPresenter> {
public:
    /// `initWithAd:view:interactor:` - and observes the participation notice
    /// from any sender until the presenter goes. Null without an ad or an
    /// interactor.
    static std::shared_ptr<VLTNativeAdPresenter> create(std::shared_ptr<VLTAd> ad,
                                                        const std::shared_ptr<VLTNativeAdViewProtocol>& view,
                                                        std::shared_ptr<VLTNativeAdInteractorProtocol> interactor);
    VLTNativeAdPresenter(const VLTNativeAdPresenter&) = delete;
    VLTNativeAdPresenter& operator=(const VLTNativeAdPresenter&) = delete;

    const std::shared_ptr<VLTAd>& ad() const { return ad_; }
    std::shared_ptr<VLTNativeAdViewProtocol> view() const { return view_.lock(); }
    const std::shared_ptr<VLTNativeAdInteractorProtocol>& interactor() const { return interactor_; }

    /// Media by creative type: 1 the image, 2 the video URL, 3 the VAST tag
    /// (with autoplay, the overlay image, the ad's playtime and muted flag);
    /// any other type renders nothing.
    void mediaViewPrepared() override;
    /// No after a pause by the user; else the host's autoplay preference
    /// (1 never, 2 always, 3 on Wi-Fi only, 0 as the creative says, other
    /// values never); the creative's value: 2 always, 3 on Wi-Fi only.
    bool shouldAutoPlayVideo() override;
    void playButtonTapped() override;
    void pauseButtonTapped() override;
    void fullscreenButtonTapped() override;
    void learnMoreButtonTapped() override;
    void muteButtonTapped() override;
    void unmuteButtonTapped() override;
    /// Once per ad object: records the impression and tells the view.
    void impressed() override;
    /// Records the click and tells the view; a video goes to fullscreen; an
    /// image ad opens its store sheet (with a click-state GET) or its landing
    /// through the launcher, then watches for the conversion (action ads) or
    /// the landing transition (legacy ads). A missing or invalid click URL
    /// stops after the report.
    void clicked() override;
    void videoWillPlaying() override;
    void videoPassedMinimumPlayTime(double second) override;
    void videoFinished(double second) override;
    void videoPaused(double second) override;

    /// The view's fullscreen, once the creative has its video metadata
    /// (fetched first when missing; a failed fetch still switches).
    void switchToFullscreen();
    /// Asks the interactor for the ad's reward: start, then 0 (success and
    /// the notice), 1 (already participated, and the notice) or a failure code.
    void requestReward();

private:
    VLTNativeAdPresenter(std::shared_ptr<VLTAd> ad, const std::shared_ptr<VLTNativeAdViewProtocol>& view,
                         std::shared_ptr<VLTNativeAdInteractorProtocol> interactor);
    void adParticipated(const platform::Notification& notification);
    void postParticipation();
    void watchConversion(const std::shared_ptr<platform::View>& trackable);
    void watchLandingTransition(const std::shared_ptr<platform::View>& trackable);
    std::shared_ptr<platform::View> trackableView() const;

    std::shared_ptr<VLTAd> ad_;
    std::weak_ptr<VLTNativeAdViewProtocol> view_;
    std::shared_ptr<VLTNativeAdInteractorProtocol> interactor_;
    platform::ObserverToken participationObserver_;
    bool posting_ = false;
};

}  // namespace velotra
