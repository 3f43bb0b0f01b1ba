/*
 * Supplies the interstitial screens through a factory that can be replaced. shared() hands out the
 * factory a test installed, or else a single built-in StandardScreens that makes the library's
 * dialogs, bottom sheet and fullscreen transition. VLTInterstitialDialogKindFor picks the dialog
 * kind from the device orientation, and callers pass that kind to makeDialog.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialScreenFactory.h>

#include <velotra/interstitial/ViewController/VLTInterstitialBottomSheetViewController.h>
#include <velotra/interstitial/ViewController/VLTInterstitialDialogViewController.h>
#include <velotra/interstitial/ViewController/VLTInterstitialLandscapeDialogViewController.h>
#include <velotra/native/Fullscreen/VLTFullscreenTransition.h>
#include <velotra/platform/RunLoop/MainThread.h>

namespace velotra {

namespace {

/// The library's own screens.
class StandardScreens final : public VLTInterstitialScreenFactory {
public:
    std::shared_ptr<platform::ViewController> makeDialog(
        DialogKind kind, const std::shared_ptr<VLTAd>& ad, const std::shared_ptr<VLTInterstitialConfig>& config,
        const std::shared_ptr<VLTInterstitialViewControllerDelegate>& delegate) override {
        // Any kind other than Landscape gets the portrait dialog.
        if (kind == DialogKind::Landscape)
            return std::make_shared<VLTInterstitialLandscapeDialogViewController>(ad, config, delegate);
        return std::make_shared<VLTInterstitialDialogViewController>(ad, config, delegate);
    }

    std::shared_ptr<platform::ViewController> makeBottomSheet(
        const std::vector<std::shared_ptr<VLTAd>>& ads, const std::shared_ptr<VLTInterstitialConfig>& config,
        const std::shared_ptr<VLTInterstitialViewControllerDelegate>& delegate) override {
        return std::make_shared<VLTInterstitialBottomSheetViewController>(ads, config, delegate);
    }

    /// Plain init: a dimmed background, no blur.
    std::shared_ptr<platform::TransitioningDelegate> makeFullscreenTransition() override {
        return std::make_shared<VLTFullscreenTransition>();
    }
};

}  // namespace

std::shared_ptr<VLTInterstitialScreenFactory>& VLTInterstitialScreenFactory::installed() {
    // The slot is allocated on the heap and never deleted, so it stays valid even during static
    // destruction. installed() returns a reference so the test access class can assign to it.
    static auto* factory = new std::shared_ptr<VLTInterstitialScreenFactory>();  // lives for the process
    return *factory;
}

std::shared_ptr<VLTInterstitialScreenFactory> VLTInterstitialScreenFactory::shared() {
    platform::checkMainThread("VLTInterstitialScreenFactory::shared");
    // An installed factory takes precedence. The standard factory is made once, on first use, and
    // every later call shares it.
    if (installed()) return installed();
    static const auto standard = std::make_shared<StandardScreens>();
    return standard;
}

VLTInterstitialScreenFactory::DialogKind VLTInterstitialDialogKindFor(platform::DeviceOrientation orientation) {
    switch (orientation) {
        case platform::DeviceOrientation::LandscapeLeft:
        case platform::DeviceOrientation::LandscapeRight:
            return VLTInterstitialScreenFactory::DialogKind::Landscape;
        default:
            return VLTInterstitialScreenFactory::DialogKind::Portrait;
    }
}

}  // namespace velotra
