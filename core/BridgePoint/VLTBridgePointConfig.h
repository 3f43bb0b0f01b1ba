#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/UI/Image.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// The host's options for the points dialog
/// (`showCurrentPointDialogOnViewController:config:`). Every value is nil by
/// default, and a nil value keeps the dialog's default.
struct VELOTRA_EXPORT VLTBridgePointConfig {
    std::optional<std::string> titleText;
    /// The text under the icons. Its first integer placeholder ("%d", "%i",
    /// "%ld", ...) receives the points still needed; "%%" is a percent sign;
    /// any other "%" sequence is shown as it is (the text is never used as a
    /// printf format).
    std::optional<std::string> descriptionText;
    std::shared_ptr<platform::Image> topImage;
    /// A slot not yet earned.
    std::shared_ptr<platform::Image> rewardIcon;
    /// An earned slot.
    std::shared_ptr<platform::Image> highlightedRewardIcon;
    /// The last slot.
    std::shared_ptr<platform::Image> appCurrencyIcon;
};

}  // namespace velotra
