#pragma once

#include <velotra/core/Lib/KestradBrowser/KestradBrowserEventDelegate.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowserPresenter.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewProtocol.h>
#include <velotra/core/Lib/KestradBrowser/MivoLandingInfo.h>
#include <velotra/core/Lib/RewardView/MivoRewardAlertDialogViewController.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/platform/UI/ScrollView.h>
#include <velotra/platform/UI/ViewController.h>

#include <memory>

namespace velotra {

namespace platform {
class Button;
class WebView;
}  // namespace platform

class MivoRewardGuideView;
class MivoRewardProgressView;
class MivoStoreKit;

/// The in-app browser's screen: a title and back button in the navigation
/// bar, a web view filling the screen, the first-use guide card and the reward
/// badge over its lower right, the reward dialogs and the doors out (system
/// browser, store sheet). Its presenter, made while the view loads, holds the
/// logic; the screen forwards appearance, scroll events and taps to it and
/// carries out its requests. A screen freed without closing ends its
/// landing all the same. Main thread only.
class KestradBrowserViewController : public platform::ViewController,
                                                    public platform::ScrollViewDelegate,
                                                    public KestradBrowserViewProtocol {
public:
    static constexpr double kGuideHeight = 120;
    static constexpr double kBadgeSize = 64;

    /// `initWithLandingInfo:eventDelegate:` - either may be null. Its
    /// presenter is made with `hostFacts`.
    static std::shared_ptr<KestradBrowserViewController> create(std::shared_ptr<MivoLandingInfo> landingInfo,
                                                                std::shared_ptr<KestradBrowserEventDelegate> delegate,
                                                                VLTHostFacts hostFacts);
    KestradBrowserViewController(std::shared_ptr<MivoLandingInfo> landingInfo,
                                 std::shared_ptr<KestradBrowserEventDelegate> delegate, VLTHostFacts hostFacts);
    /// Ends the landing (KestradBrowserPresenter::screenWentAway); its event
    /// delegate, once let go, reports the close.
    ~KestradBrowserViewController() override;

    const std::shared_ptr<MivoLandingInfo>& landingInfo() const { return landingInfo_; }
    const std::shared_ptr<KestradBrowserEventDelegate>& delegate() const { return delegate_; }
    /// Null until the view loads.
    const std::shared_ptr<KestradBrowserPresenter>& presenter() const { return presenter_; }
    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    const std::shared_ptr<MivoRewardProgressView>& rewardProgressView() const { return rewardProgressView_; }
    const std::shared_ptr<MivoRewardGuideView>& rewardGuideView() const { return rewardGuideView_; }
    const std::shared_ptr<platform::Button>& backButton() const { return backButton_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    /// Covered by another screen (one presented over it, not being
    /// dismissed), the stay pauses until it appears again; dismissed or
    /// removed in any other way, the landing closes.
    void viewDidDisappear(bool animated) override;
    /// Whether a screen presented over this one (or its container) hides it.
    bool isCovered() const;

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;

    void layout();
    void layoutRewardProgressView();
    /// `showRewardAlertDialogWithViewModel:` - presents the reward dialog the view model describes.
    void showRewardAlertDialog(const MivoRewardAlertDialogViewModel& viewModel);
    bool isModal() const;
    bool hasNotch() const;

    // KestradBrowserViewProtocol
    void dismissView() override;
    void attachRewardProgressView() override;
    void detachRewardProgressView() override;
    void showRewardProgressView() override;
    void hideRewardProgressView() override;
    void rewardProgressViewUpdateProgress(double progress, double duration) override;
    void showRewardCompleteAnimation() override;
    void attachRewardGuideView() override;
    void detachRewardGuideView() override;
    void showRewardGuideView() override;
    void hideRewardGuideView() override;
    void showRewardGuideAndProgressView() override;
    void showExitDialog(std::int64_t reward, double progress, double duration) override;
    void showExitDialogBeforePageLoaded(std::int64_t reward, double duration) override;
    void dismissRewardExitDialog() override;
    void showGuideDialog(std::int64_t reward, double progress, double duration) override;
    void showGuideDialogBeforePageLoaded(std::int64_t reward, double duration) override;
    void launchExternalBrowser(const platform::URL& url) override;
    void launchSKStoreProduct(const platform::URL& url) override;
    /// platform::seenShare of the web view (0 before the view loads).
    double pageSeenShare() const override;

    std::string className() const { return "KestradBrowserViewController"; }

private:
    std::shared_ptr<KestradBrowserViewController> self();
    double minimumStay() const;

    std::shared_ptr<MivoLandingInfo> landingInfo_;
    std::shared_ptr<KestradBrowserEventDelegate> delegate_;
    const VLTHostFacts hostFacts_;
    std::shared_ptr<KestradBrowserPresenter> presenter_;
    std::shared_ptr<platform::WebView> webView_;
    std::shared_ptr<MivoRewardProgressView> rewardProgressView_;
    std::shared_ptr<MivoRewardGuideView> rewardGuideView_;
    std::shared_ptr<platform::Button> backButton_;
    std::shared_ptr<MivoStoreKit> storeKit_;  // the store sheet holds it weakly
};

}  // namespace velotra
