#pragma once

// Not installed: the portrait interstitial dialog.

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/interstitial/ViewController/VLTInterstitialBaseViewController.h>
#include <velotra/native/UI/VLTDefaultAdViewHolder.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <memory>

namespace velotra {

/// The portrait dialog: over a dimmed backdrop, a panel with a header (icon
/// and title), the ready ad holder of the native library showing the ad, an
/// inquiry button (hidden unless the configuration shows it) and a close
/// button. The configuration restyles the header, the panel, the close
/// button's title and the holder's call-to-action. The close button and a
/// tap on the screen outside the ad's clickable views close it, telling the
/// handler first. Portrait only. Main thread.
///
/// Layout, all by constraints: the panel centred, as tall as its content,
/// 24 points in from the window's sides unless that would make it taller
/// than the window less 24 above and below (a wide, short window): then
/// narrower (VLTInterstitialPortraitPanelFit, set at each layout pass), so
/// its header, holder and buttons stay inside the window. The header at its
/// top; the holder below it at the panel's width, its height its width x
/// kHolderAspect, or what its content needs when that is more; the buttons 8
/// below the holder, and the panel's bottom 8 below them.
class VLTInterstitialDialogViewController : public VLTInterstitialBaseViewController {
public:
    /// The holder's text inset.
    static constexpr double kDetailViewPadding = 16.0;
    /// The holder's height over its width: the media at the kit's ratio and
    /// room below it for the icon, the texts and the call-to-action.
    static constexpr double kHolderAspect = VLTMediaViewAspectRatio + 0.25;

    VLTInterstitialDialogViewController(std::shared_ptr<VLTAd> ad, std::shared_ptr<VLTInterstitialConfig> config,
                                        std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate);

    const std::shared_ptr<VLTAd>& ad() const { return ad_; }

    void viewDidLoad() override;
    /// The panel's width from the window's size.
    void viewWillLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return platform::InterfaceOrientationMask::Portrait;
    }

    // Outlets, made when the view loads.
    std::shared_ptr<VLTDefaultAdViewHolder> adView;
    std::shared_ptr<platform::ImageView> topIconImageView;
    std::shared_ptr<platform::Label> topTitleLabel;
    std::shared_ptr<platform::View> container;
    std::shared_ptr<platform::Button> closeButton;
    std::shared_ptr<platform::Button> inquiryButton;

private:
    void buildLayout();
    void applyConfig();

    std::shared_ptr<VLTAd> ad_;
    std::shared_ptr<platform::TapGestureRecognizer> rootTap_;
    std::shared_ptr<platform::LayoutConstraint> panelWidth_;
    std::shared_ptr<platform::LayoutConstraint> holderHeight_;
};

}  // namespace velotra
