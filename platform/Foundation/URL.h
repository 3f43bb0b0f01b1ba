#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotra::platform {

/// One item of a URL's query: the name and the value, percent-decoded.
/// An item without "=" has no value; a value whose decoded bytes are not
/// UTF-8 also reads as none.
struct VELOTRAPLATFORM_EXPORT URLQueryItem {
    std::string name;
    std::optional<std::string> value;
    friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

/// A parsed URL reference (the system's URL and URL-components objects, as
/// far as the kit reads them). Parsing follows the generic syntax
/// scheme ":" ["//" authority] path ["?" query] ["#" fragment]; scheme and
/// host keep their case, as the system's parser does.
class VELOTRAPLATFORM_EXPORT URL {
public:
    /// Nil for text that is not a URL reference: empty, with spaces, control
    /// characters, non-ASCII or characters the syntax does not allow, a bad
    /// percent escape, or a malformed scheme or port.
    static std::optional<URL> parse(std::string_view text);

    /// The text the URL was parsed from.
    const std::string& absoluteString() const { return text_; }

    /// Empty for a relative reference.
    const std::string& scheme() const { return scheme_; }
    /// Nil without an authority ("mailto:x"); the authority's host without
    /// user info and port otherwise (may be empty: "file:///tmp").
    const std::optional<std::string>& host() const { return host_; }
    const std::optional<int>& port() const { return port_; }
    /// As written (percent escapes kept).
    const std::string& path() const { return path_; }
    /// As written, without the "?"; nil when the URL has no "?".
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    /// The query split at "&" into items in order (duplicates kept); nil when
    /// the URL has no query.
    std::optional<std::vector<URLQueryItem>> queryItems() const;

    friend bool operator==(const URL& a, const URL& b) { return a.text_ == b.text_; }

private:
    std::string text_;
    std::string scheme_;
    std::optional<std::string> host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

/// Percent-encodes text for a query value or a path segment: every byte but
/// the unreserved characters (ASCII A-Z a-z 0-9 "-" "." "_" "~") becomes
/// "%XX" with upper-case hex digits, space included ("%20"); non-ASCII bytes are
/// encoded one by one. Independent of the locale.
VELOTRAPLATFORM_EXPORT std::string percentEncode(std::string_view text);

/// As percentEncode, appending to `out` (for callers that build longer text).
VELOTRAPLATFORM_EXPORT void appendPercentEncoded(std::string& out, std::string_view text);

/// Decodes %XX escapes ("+" stays as it is). Nil when an escape is malformed
/// or the decoded bytes are not UTF-8.
VELOTRAPLATFORM_EXPORT std::optional<std::string> percentDecode(std::string_view text);

}  // namespace velotra::platform
