#pragma once

// Not installed: the landscape interstitial dialog.

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/interstitial/ViewController/VLTInterstitialBaseViewController.h>
#include <velotra/native/Ad/VLTNativeAdView.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <memory>
#include <string>

namespace velotra {

/// The landscape dialog: a native ad view with the media on the left and
/// the icon, title, description and call-to-action on the right, and a close
/// button. Its call-to-action shows the ad's total reward ("+7 Order" with
/// the point icon) until the ad is participated, then the participated icon
/// and colour, replaced by the configuration's disabled sides where set.
/// Turned to landscape right, the right margin leaves room for the window's
/// right safe area. The close button and a tap on the screen outside the ad's
/// clickable views close it, telling the handler first. Main thread.
///
/// Without a reward to show, the reward icon is hidden and collapses (see
/// LayoutResolver.h): the text moves to the button's leading edge, and the
/// icon's constraints keep their constants.
class VLTInterstitialLandscapeDialogViewController : public VLTInterstitialBaseViewController,
                                                                                public VLTNativeAdViewDelegate {
public:
    VLTInterstitialLandscapeDialogViewController(std::shared_ptr<VLTAd> ad,
                                                 std::shared_ptr<VLTInterstitialConfig> config,
                                                 std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate);

    const std::shared_ptr<VLTAd>& ad() const { return ad_; }

    void viewDidLoad() override;
    bool shouldAutorotate() const override { return true; }
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return platform::InterfaceOrientationMask::Landscape;
    }
    /// adjustMargin, nothing else.
    void viewWillTransitionToSize(platform::Size size,
                                  const std::shared_ptr<platform::TransitionCoordinator>& coordinator) override;

    /// `adjustMargin` - VLTInterstitialLandscapeRightMargin for the device's
    /// orientation and the key window.
    void adjustMargin();
    /// `renderCTAViewForAd:` - VLTInterstitialLandscapeCTAStyle applied to the call-to-action.
    void renderCTAViewForAd(const std::shared_ptr<VLTAd>& ad);
    /// `imageNamed:` - an image of the native library's resources.
    static std::shared_ptr<platform::Image> imageNamed(const std::string& name);

    // VLTNativeAdViewDelegate: a participation redraws the call-to-action.
    void VLTNativeAdViewWillRequestRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {}
    void VLTNativeAdViewDidRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&, VLTRewardResult) override {}
    void VLTNativeAdViewDidParticipateAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad) override;

    // Outlets, made when the view loads.
    std::shared_ptr<VLTNativeAdView> adView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> descriptionLabel;
    std::shared_ptr<platform::ImageView> iconImageView;
    std::shared_ptr<platform::View> ctaButtonView;
    std::shared_ptr<platform::ImageView> rewardIcon;
    std::shared_ptr<platform::Label> ctaButtonTextLabel;
    std::shared_ptr<VLTMediaView> mediaView;
    std::shared_ptr<platform::Button> closeButton;
    std::shared_ptr<platform::LayoutConstraint> rewardIconWidth;
    std::shared_ptr<platform::LayoutConstraint> rewardIconHeight;
    std::shared_ptr<platform::LayoutConstraint> rewardIconLeading;
    std::shared_ptr<platform::LayoutConstraint> rightMargin;

private:
    void buildLayout();

    std::shared_ptr<VLTAd> ad_;
    std::shared_ptr<platform::TapGestureRecognizer> rootTap_;
};

}  // namespace velotra
