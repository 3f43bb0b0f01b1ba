#pragma once

// Not installed: how the interstitial handler makes its screens.

#include <velotra/core/Models/VLTAd.h>
#include <velotra/interstitial/VLTInterstitialConfig.h>
#include <velotra/interstitial/ViewController/VLTInterstitialViewControllerDelegate.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/PresentationController.h>
#include <velotra/platform/UI/ViewController.h>

#include <memory>
#include <vector>

namespace velotra::testing {
class VLTInterstitialScreenFactoryTestAccess;
}  // namespace velotra::testing

namespace velotra {

/// Makes the screens the interstitial handler presents. Each screen holds
/// the delegate it is given strongly. A factory may answer null where it has
/// no screen; the handler then presents nothing and reports a failure.
/// Main thread only (checked in debug builds, see platform/RunLoop/MainThread.h).
class VLTInterstitialScreenFactory {
public:
    enum class DialogKind { Portrait, Landscape };

    virtual ~VLTInterstitialScreenFactory() = default;

    /// A dialog showing one ad.
    virtual std::shared_ptr<platform::ViewController> makeDialog(
        DialogKind kind, const std::shared_ptr<VLTAd>& ad, const std::shared_ptr<VLTInterstitialConfig>& config,
        const std::shared_ptr<VLTInterstitialViewControllerDelegate>& delegate) = 0;

    /// A bottom sheet paging through `ads`.
    virtual std::shared_ptr<platform::ViewController> makeBottomSheet(
        const std::vector<std::shared_ptr<VLTAd>>& ads, const std::shared_ptr<VLTInterstitialConfig>& config,
        const std::shared_ptr<VLTInterstitialViewControllerDelegate>& delegate) = 0;

    /// The transitioning delegate a bottom sheet is presented with (null: the
    /// toolkit's default presentation).
    virtual std::shared_ptr<platform::TransitioningDelegate> makeFullscreenTransition() = 0;

    /// The factory in use: the library's own screens, unless a test
    /// installed another (testing::VLTInterstitialScreenFactoryTestAccess).
    static std::shared_ptr<VLTInterstitialScreenFactory> shared();

private:
    friend class testing::VLTInterstitialScreenFactoryTestAccess;
    /// The factory a test installed; null while the library's own is used.
    static std::shared_ptr<VLTInterstitialScreenFactory>& installed();
};

/// The dialog that fits a device orientation: landscape for landscape left
/// and right, portrait for every other one (upside down, flat, unknown).
VLTInterstitialScreenFactory::DialogKind VLTInterstitialDialogKindFor(
    platform::DeviceOrientation orientation);

}  // namespace velotra
