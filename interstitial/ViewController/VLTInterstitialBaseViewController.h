#pragma once

// Not installed: what every interstitial screen shares.

#include <velotra/interstitial/VLTInterstitialConfig.h>
#include <velotra/interstitial/ViewController/VLTInterstitialViewControllerDelegate.h>
#include <velotra/platform/UI/ViewController.h>

#include <memory>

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

private:
    std::shared_ptr<VLTInterstitialConfig> config_;
    std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate_;
};

}  // namespace velotra
