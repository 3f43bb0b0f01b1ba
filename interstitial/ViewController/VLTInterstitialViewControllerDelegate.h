#pragma once

#include <velotra/VelotraInterstitialExport.h>

#include <memory>

namespace velotra {

namespace platform {
class ViewController;
}

/// What an interstitial screen tells the one that showed it. The screen holds
/// its delegate strongly for its whole life, so the delegate outlives every
/// message. Main thread.
class VELOTRAINTERSTITIAL_EXPORT VLTInterstitialViewControllerDelegate {
public:
    virtual ~VLTInterstitialViewControllerDelegate() = default;

    /// `interstitialViewControllerDidFinish:` (optional) - the screen is
    /// closing; sent before its dismissal starts.
    virtual void interstitialViewControllerDidFinish(const std::shared_ptr<platform::ViewController>& /*screen*/) {}
};

}  // namespace velotra
