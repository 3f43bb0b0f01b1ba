#pragma once

// Not installed: what every interstitial screen shares.

#include <velotra/interstitial/VLTInterstitialConfig.h>
#include <velotra/interstitial/ViewController/VLTInterstitialViewControllerDelegate.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/ViewController.h>

#include <memory>
#include <vector>

namespace velotra {

/// An interstitial screen: it keeps its configuration and its delegate (the
/// handler that showed it) strongly for its whole life, and closes by telling
/// the delegate first and then asking its presenter to dismiss it. Main thread.
class VLTInterstitialBaseViewController : public platform::ViewController {
public:
    VLTInterstitialBaseViewController(std::shared_ptr<VLTInterstitialConfig> config,
                                      std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate);

    const std::shared_ptr<VLTInterstitialConfig>& config() const { return config_; }
    const std::shared_ptr<VLTInterstitialViewControllerDelegate>& delegate() const { return delegate_; }

    using platform::ViewController::dismiss;

    /// `dismiss`: sends interstitialViewControllerDidFinish: to the delegate,
    /// then asks the presenting controller to dismiss this screen, animated.
    virtual void dismiss();

    /// `closeButtonTapped:` - dismiss.
    void closeButtonTapped();
    /// `inquiryButtonTapped:` - the kit's inquiry page over this screen.
    void inquiryButtonTapped();

protected:
    /// The header and the buttons the portrait dialog and the sheet share:
    /// the point icon ("mivo_point_icon") and the localized
    /// "mv_interstitial_dialog_title" in bold 16, a close button (titled
    /// "mv_interstitial_dialog_close", or showing the "close" image) and an
    /// inquiry button titled "mv_interstitial_dialog_inquiry", hidden. The
    /// buttons call closeButtonTapped and inquiryButtonTapped; the screen is
    /// held weakly. Every view is placed by constraints.
    struct HeaderAndButtons {
        std::shared_ptr<platform::ImageView> icon;
        std::shared_ptr<platform::Label> title;
        std::shared_ptr<platform::Button> closeButton;
        std::shared_ptr<platform::Button> inquiryButton;
    };
    enum class CloseLook { Title, Image };
    HeaderAndButtons makeHeaderAndButtons(CloseLook close);
    /// The header's place in `container`: the icon 24 x 24, 16 in from its
    /// top and leading edges; the title 8 after the icon, centred on it.
    static std::vector<std::shared_ptr<platform::LayoutConstraint>> headerConstraints(
        const HeaderAndButtons& parts, const std::shared_ptr<platform::View>& container);

    /// The inset of the header from the panel's edges, and the icon's side.
    static constexpr double kHeaderInset = 16.0;
    static constexpr double kHeaderIconSize = 24.0;

private:
    std::shared_ptr<VLTInterstitialConfig> config_;
    std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate_;
};

}  // namespace velotra
