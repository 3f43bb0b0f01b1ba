#pragma once

#include <velotra/core/VLTConfig.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velotra {

namespace platform {
class ViewController;
}

class VLTInquiryViewController;

/// The customer-support page: its address, made from the user's and the
/// device's identifiers, and the two ways to open it. No state. Main thread
/// only.
///
/// The address is the page (for the configuration's environment 1, or no
/// configuration, the provider's inquiry address: INQUIRY_URL unless
/// VELOTRA_INQUIRY_URL moved it; "INQUIRY_URL_BETA" for any other) followed by a
/// query of "is_first_page" = "1" and "q" = the plain query in Base64 with a
/// line break after every 64 characters. The address carries the user's
/// identifiers: it is never logged.
class VLTInquiryHandler {
public:
    /// The configuration's environment that selects the production page. (The
    /// server configuration numbers its environments differently, in a type
    /// of its own that this class does not take.)
    static constexpr VLTEnvironment kProductionEnvironment = VLTEnvironment::Production;

    VLTInquiryHandler() = default;

    /// `openInBrowser`: opens the address in the system browser.
    void openInBrowser() const;
    /// `showOnViewController:`: the in-app page screen on the address,
    /// presented animated on `viewController`. Answers it (null without a
    /// view controller).
    std::shared_ptr<VLTInquiryViewController> showOnViewController(
        const std::shared_ptr<platform::ViewController>& viewController) const;

    /// The page for a configuration's environment: for kProductionEnvironment
    /// the inquiry address of the kit's provider (INQUIRY_URL, or where
    /// VELOTRA_INQUIRY_URL moved it, as the other services move), for any
    /// other INQUIRY_URL_BETA.
    static std::string pageAddress(VLTEnvironment environment);

    /// `urlForCSPage`: the page address with the wrapped query.
    std::string urlForCSPage() const;
    /// `getPlainOfferwallQueryString`: "user_id", "app_id", "ifa", "ifv" (each
    /// left out when absent), "show_close_button" = "0", "platform" = "I",
    /// "use_ios_bridge" = "1" and "margin_top" = the status bar's height
    /// truncated to a whole number.
    std::string getPlainOfferwallQueryString() const;
    /// `encodeQueryString:`: "is_first_page=1" and "q" = `plainQuery` in
    /// Base64 with 64-character lines.
    std::string encodeQueryString(const std::string& plainQuery) const;

    /// A query name or value as the page's query carries it: every byte but the
    /// unreserved characters and "+", "/", "=" is percent-encoded, so "&" and
    /// "#" can neither add an item nor end the query.
    static std::string encodeQueryComponent(std::string_view text);
};

}  // namespace velotra
