#pragma once

// Not installed: the landscape dialog's rules, apart from its views.

#include <velotra/core/Models/VLTAd.h>
#include <velotra/interstitial/VLTInterstitialConfig.h>
#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Image.h>
#include <velotra/platform/UI/Window.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// How the landscape dialog draws its call-to-action for an ad.
struct VLTInterstitialLandscapeCTAStyle {
    /// The colour of a participated ad's button before the host's style:
    /// the kit's call-to-action colour (VLTCallToActionDefaultColor).
    static platform::Color participatedColor();

    /// The label's text.
    std::string text;
    /// The reward icon's image by name in the native library's bundle
    /// ("participated_ico", "point_ico"), empty for none; `iconImage`, when
    /// set, replaces it.
    std::string iconName;
    std::shared_ptr<platform::Image> iconImage;
    /// Whether the icon is shown or hidden here: false leaves it as it is
    /// (participated ads).
    bool sizesIcon = false;
    /// With `sizesIcon`: shown (true), or hidden, taking no space (false).
    bool showsIcon = false;
    /// Nil leaves the colour as the dialog has it.
    std::optional<platform::Color> textColor;
    std::optional<platform::Color> buttonColor;

    /// `renderCTAViewForAd:`. A participated ad shows the participated icon
    /// and the call-to-action text on the participated colour, each replaced
    /// by the configuration's disabled side where it is set. Any other ad
    /// shows the call-to-action text; when the ad's total reward, truncated
    /// to a whole number, is above 0, it shows "+<reward> <text>" with the
    /// point icon. A missing call-to-action text is the empty text; the
    /// reward is clamped to the integer range (NaN is 0) before it is
    /// truncated.
    static VLTInterstitialLandscapeCTAStyle forAd(const VLTAd& ad, const std::shared_ptr<VLTInterstitialConfig>& config);
};

/// `adjustMargin`: the dialog's right margin. Turned to landscape right
/// (device orientation 4), the key window's right safe-area inset less 20,
/// not below 0 (no key window counts as an inset of 0); 0 in every other case.
double VLTInterstitialLandscapeRightMargin(platform::DeviceOrientation orientation,
                                                                     const std::shared_ptr<platform::Window>& keyWindow);

}  // namespace velotra
