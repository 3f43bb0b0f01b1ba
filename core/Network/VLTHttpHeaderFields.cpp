/*
 * Helpers for header lists. sanitizeHeaderText removes every CR, LF and NUL. Name comparison,
 * lookup and origin extraction are handed to the platform transport. setHeader overwrites the
 * value of the first entry whose name matches, or appends a new entry.
 */
#include <velotra/core/Network/VLTHttpClient.h>

#include <velotra/platform/Net/HttpTransport.h>

namespace velotra::http {

std::string sanitizeHeaderText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // For example, "a\r\nb\0c" becomes "abc".
        if (c != '\r' && c != '\n' && c != '\0') out.push_back(c);
    }
    return out;
}

bool sameHeaderName(std::string_view a, std::string_view b) {
    return platform::sameHeaderName(a, b);
}

std::optional<std::string> headerValue(const VLTHttpHeaders& headers, std::string_view name) {
    return platform::headerValue(headers, name);
}

// Only the first matching entry is overwritten, and it keeps its own spelling of the name; any
// later duplicates are left as they are.
void setHeader(VLTHttpHeaders& headers, std::string name, std::string value) {
    for (auto& field : headers) {
        if (sameHeaderName(field.first, name)) {
            field.second = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> originOf(std::string_view url) {
    return platform::HttpTransport::originOf(url);
}

}  // namespace velotra::http
