#pragma once

#include <velotra/core/Models/VLTHostFacts.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace velotra {

namespace platform {
class ViewController;
}

class VLTInquiryViewController;

/// The customer-support page: its address, made from the user's and the
/// device's identifiers, and the two ways to open it. Holds only the host
/// facts it reads, each when an address is made. Main thread only.
///
/// The address is the page the facts name (for the configuration's
/// environment 1, or no configuration, the provider's inquiry address:
/// INQUIRY_URL unless VELOTRA_INQUIRY_URL moved it; "INQUIRY_URL_BETA" for any
/// other) followed by a query of "is_first_page" = "1" and "q" = the plain
/// query in Base64 with a line break after every 64 characters. The address
/// carries the user's identifiers: it is never logged.
class VLTInquiryHandler {
public:
    explicit VLTInquiryHandler(VLTHostFacts hostFacts) : hostFacts_(std::move(hostFacts)) {}
    VLTInquiryHandler() = delete;

    /// `openInBrowser`: opens the address in the system browser.
    void openInBrowser() const;
    /// `showOnViewController:`: the in-app page screen on the address,
    /// presented animated on `viewController`. Answers it (null without a
    /// view controller).
    std::shared_ptr<VLTInquiryViewController> showOnViewController(
        const std::shared_ptr<platform::ViewController>& viewController) const;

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

private:
    VLTHostFacts hostFacts_;
};

}  // namespace velotra
