/*
 * Turns an ad and the interstitial configuration into the landscape dialog's call-to-action style.
 * It also works out the dialog's right margin from the device orientation and the key window's
 * safe area. Both are plain functions of their inputs, so the dialog's views can apply the results
 * without keeping any state here.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialLandscapeRules.h>

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/native/UI/VLTCallToActionState.h>
#include <velotra/platform/UI/Window.h>

#include <algorithm>
#include <cstdint>

namespace velotra {

platform::Color VLTInterstitialLandscapeCTAStyle::participatedColor() {
    return VLTCallToActionDefaultColor();
}

VLTInterstitialLandscapeCTAStyle VLTInterstitialLandscapeCTAStyle::forAd(
    const VLTAd& ad, const std::shared_ptr<VLTInterstitialConfig>& config) {
    VLTInterstitialLandscapeCTAStyle style;
    const std::string callToAction = ad.creative()->callToAction().value_or("");
    // A participated ad returns before the reward branch, so its text never gets a reward prefix
    // and sizesIcon stays false, which leaves the icon as the dialog already has it.
    if (ad.isParticipated()) {
        style.text = callToAction;
        style.iconName = "participated_ico";
        style.buttonColor = participatedColor();
        if (config) {
            if (config->ctaViewIcon && config->ctaViewIcon->disabled())
                style.iconImage = config->ctaViewIcon->disabled();
            if (config->ctaViewTextColor && config->ctaViewTextColor->disabled())
                style.textColor = config->ctaViewTextColor->disabled();
            if (config->ctaViewBackgroundColor && config->ctaViewBackgroundColor->disabled())
                style.buttonColor = config->ctaViewBackgroundColor->disabled();
        }
        return style;
    }
    style.text = callToAction;
    style.sizesIcon = true;
    // For example, 7.9 gives 7 and 0.4 gives 0, which means no prefix and a hidden icon; 1e300 is
    // clamped to 2147483647.
    const auto reward = json::saturatingCast<std::int32_t>(ad.reward());
    if (reward > 0) {
        style.showsIcon = true;
        style.iconName = "point_ico";
        style.text = "+" + std::to_string(reward) + " " + callToAction;
    }
    return style;
}

double VLTInterstitialLandscapeRightMargin(platform::DeviceOrientation orientation,
                                          const std::shared_ptr<platform::Window>& keyWindow) {
    if (orientation != platform::DeviceOrientation::LandscapeRight) return 0;
    const double inset = keyWindow ? keyWindow->windowSafeAreaInsets().right : 0;
    // An inset of 44 gives a margin of 24; an inset of 10 gives -10, which is raised to 0.
    return std::max(inset - 20, 0.0);
}

}  // namespace velotra
