#include <velotra/interstitial/ViewController/VLTInterstitialBaseViewController.h>

namespace velotra {

VLTInterstitialBaseViewController::VLTInterstitialBaseViewController(
    std::shared_ptr<VLTInterstitialConfig> config, std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate)
    : config_(std::move(config)), delegate_(std::move(delegate)) {}

void VLTInterstitialBaseViewController::dismiss() {
    auto self = shared_from_this();  // the delegate may drop its last reference to this screen
    if (delegate_) delegate_->interstitialViewControllerDidFinish(self);
    if (auto presenter = presentingViewController()) presenter->dismiss(true);
}

}  // namespace velotra
