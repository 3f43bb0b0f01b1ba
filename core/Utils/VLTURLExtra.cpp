/*
 * Classifies URLs by scheme, compared ignoring ASCII case, and extracts the authority text. file
 * and data count as file schemes and http and https as web schemes. Any other non-empty scheme is
 * a deep link, the kit's own scheme included.
 */
#include <velotra/core/Utils/VLTURLExtra.h>

#include <velotra/platform/Foundation/AsciiCase.h>

namespace velotra {

using platform::equalsIgnoringCase;

bool VLTURLIsFileScheme(const platform::URL& url) {
    return equalsIgnoringCase(url.scheme(), "file") || equalsIgnoringCase(url.scheme(), "data");
}

bool VLTURLIsHttpScheme(const platform::URL& url) {
    return equalsIgnoringCase(url.scheme(), "http") || equalsIgnoringCase(url.scheme(), "https");
}

bool VLTURLIsKitScheme(const platform::URL& url) { return equalsIgnoringCase(url.scheme(), "kestrad"); }

bool VLTURLIsDeepLinkScheme(const platform::URL& url) {
    return !url.scheme().empty() && !VLTURLIsHttpScheme(url) && !VLTURLIsFileScheme(url);
}

std::optional<std::string> VLTURLGetAuthority(const platform::URL& url) {
    const std::string& text = url.absoluteString();
    const auto colon = text.find(':');
    const std::size_t start = (colon == std::string::npos || url.scheme().empty()) ? 0 : colon + 1;
    if (text.compare(start, 2, "//") != 0) return std::nullopt;
    // It ends at the first '/', '?' or '#', or at the end of the text.
    const auto end = text.find_first_of("/?#", start + 2);
    return text.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

}  // namespace velotra
