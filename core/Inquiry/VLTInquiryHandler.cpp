/*
 * Builds the customer-support page address from the host facts, reading them anew on every call,
 * and opens it either in the system browser or on an in-app screen. getPlainOfferwallQueryString
 * gathers the profile's identifiers, the app id, fixed flags and the status bar height. join
 * percent-encodes each name and value through encodeQueryComponent and joins them with "&".
 * encodeQueryString then wraps that whole string in Base64 as "q" beside "is_first_page=1", and
 * urlForCSPage puts the page address and "?" in front. Both openers go through urlForCSPage, so
 * each opening reflects the facts at that moment.
 */
#include <velotra/core/Inquiry/VLTInquiryHandler.h>

#include <velotra/core/Inquiry/VLTInquiryViewController.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Foundation/Base64.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/ViewController.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace velotra {

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// Keeps the items in the order they were added; an empty list gives an empty string. Names are
// encoded as well as values.
std::string join(const Items& items) {
    std::string query;
    for (const auto& [name, value] : items) {
        if (!query.empty()) query += '&';
        query += VLTInquiryHandler::encodeQueryComponent(name);
        query += '=';
        query += VLTInquiryHandler::encodeQueryComponent(value);
    }
    return query;
}

// Truncates toward zero, so 47.33 gives "47" and 20.9 gives "20". A NaN or infinite height gives
// "0". Heights beyond long's range are clamped before the cast, because converting an out-of-range
// double to long is undefined.
std::string wholePoints(double height) {
    if (!std::isfinite(height)) return "0";
    double whole = std::trunc(height);
    if (whole >= static_cast<double>(std::numeric_limits<long>::max())) return std::to_string(std::numeric_limits<long>::max());
    if (whole <= static_cast<double>(std::numeric_limits<long>::min())) return std::to_string(std::numeric_limits<long>::min());
    return std::to_string(static_cast<long>(whole));
}

}  // namespace

std::string VLTInquiryHandler::encodeQueryComponent(std::string_view text) {
    // The shared encoder keeps only unreserved characters; the page also takes
    // "+", "/" and "=" as they are (a Base64 value keeps its own characters).
    std::string encoded = platform::percentEncode(text);
    std::string out;
    out.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Only a complete three-character escape is examined. The match is exact, so only these
        // spellings turn back into raw characters: "a%2Bb" becomes "a+b", while "%26" for "&"
        // stays encoded.
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            std::string_view escape(encoded.data() + i, 3);
            // '\0' marks an escape that is none of the three kept characters; such an escape is
            // copied unchanged.
            char raw = escape == "%2B" ? '+' : escape == "%2F" ? '/' : escape == "%3D" ? '=' : '\0';
            if (raw) {
                out += raw;
                // Skips the escape's two hex digits, since the loop's own increment moves past the
                // "%".
                i += 2;
                continue;
            }
        }
        out += encoded[i];
    }
    return out;
}

std::string VLTInquiryHandler::getPlainOfferwallQueryString() const {
    auto profile = hostFacts_.userProfile();
    auto appId = hostFacts_.appId();
    Items items;
    auto add = [&items](const char* name, const std::optional<std::string>& value) {
        if (value) items.emplace_back(name, *value);
    };
    // Without a profile, all three profile items are left out. appId is nil while no configuration
    // is bound.
    add("user_id", profile ? profile->userId() : std::nullopt);
    add("app_id", appId);
    add("ifa", profile ? profile->adId() : std::nullopt);
    add("ifv", profile ? profile->ifv() : std::nullopt);
    // These four items are present in every query, in this fixed order after the identifiers.
    add("show_close_button", "0");
    add("platform", "I");
    add("use_ios_bridge", "1");
    add("margin_top", wholePoints(platform::Application::shared()->statusBarHeight()));
    return join(items);
}

std::string VLTInquiryHandler::encodeQueryString(const std::string& plainQuery) const {
    // The Base64 text carries line breaks, which join percent-encodes, while its "+", "/" and "="
    // stay raw.
    return join({{"is_first_page", "1"}, {"q", platform::base64Encode(plainQuery, true)}});
}

std::string VLTInquiryHandler::urlForCSPage() const {
    // With no page address this gives "?…", which openInBrowser then rejects if it does not parse
    // as a URL.
    std::string page = hostFacts_.inquiryPageUrl().value_or("");
    return page + "?" + encodeQueryString(getPlainOfferwallQueryString());
}

void VLTInquiryHandler::openInBrowser() const {
    auto url = platform::URL::parse(urlForCSPage());
    // Only a fixed message is logged, never the address, because the address holds the user's
    // identifiers.
    if (!url) {
        VLTLog("Inquiry page: the page address is not a URL");
        return;
    }
    platform::Application::shared()->openURL(*url, {}, {});
}

std::shared_ptr<VLTInquiryViewController> VLTInquiryHandler::showOnViewController(
    const std::shared_ptr<platform::ViewController>& viewController) const {
    // With no view controller, no screen is made.
    if (!viewController) return nullptr;
    auto screen = VLTInquiryViewController::instantiate();
    // The address is set before presenting, so it is already in place when viewDidLoad loads it.
    screen->setUrl(urlForCSPage());
    viewController->present(screen, true);
    return screen;
}

}  // namespace velotra
