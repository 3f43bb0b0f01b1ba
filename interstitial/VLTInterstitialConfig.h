#pragma once

#include <velotra/native/Config/VLTStateValue.h>
#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/Image.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// The host's look and text settings for the interstitial screens. Plain
/// data: every field starts unset (false, 0, nil); the host fills it on the
/// main thread before handing it to VLTInterstitialAdHandler::show, and the
/// screen that is shown keeps it for its whole life.
///
/// | field                  | read by                                              |
/// |------------------------|------------------------------------------------------|
/// | topIcon                | portrait dialog: the header's icon                   |
/// | titleText              | portrait dialog: the header's title                  |
/// | titleTextColor         | portrait dialog: the title's colour                  |
/// | backgroundColor        | portrait dialog: the container's background          |
/// | showInquiryButton      | portrait dialog and bottom sheet: shows the inquiry button |
/// | ctaViewIcon            | every screen: call-to-action icon per state (the landscape dialog reads the disabled side only) |
/// | ctaViewBackgroundColor | every screen: call-to-action background per state (likewise) |
/// | ctaViewTextColor       | every screen: call-to-action text colour per state (likewise) |
/// | closeText              | portrait dialog: the close button's title            |
/// | adCount                | bottom sheet: how many ads to load (0 means 5; at most 5) |
struct VLTInterstitialConfig {
    std::shared_ptr<platform::Image> topIcon;
    std::optional<std::string> titleText;
    std::optional<platform::Color> titleTextColor;
    std::optional<platform::Color> backgroundColor;
    bool showInquiryButton = false;
    std::shared_ptr<VLTImageStateValue> ctaViewIcon;
    std::shared_ptr<VLTColorStateValue> ctaViewBackgroundColor;
    std::shared_ptr<VLTColorStateValue> ctaViewTextColor;
    std::optional<std::string> closeText;
    std::uint64_t adCount = 0;
};

}  // namespace velotra
