/*
 * Checks and splits URL references, and percent-encodes or decodes text. parse checks every
 * character and "%" escape over the whole text first, then peels off the scheme, fragment and
 * query and, after "//", an authority whose host and port are kept while any userinfo is dropped;
 * the rest is the path. queryItems splits the kept query on "&" and "=" and decodes each part with
 * percentDecode, which also rejects results that are not UTF-8.
 */
#include <velotra/platform/Foundation/URL.h>

#include <cstdint>
#include <cstring>

namespace velotra::platform {
namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Characters a URL reference may hold as they are: unreserved, reserved, and "%"
// (escapes are checked separately).
bool isAllowed(char c) {
    if (isAlpha(c) || isDigit(c)) return true;
    // The NUL check is needed because strchr finds the string's own terminator, so an embedded NUL
    // would otherwise count as allowed.
    return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

// The lead byte gives the sequence length and its payload bits, and each continuation byte must be
// 10xxxxxx and adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. A stray continuation byte or
// a cut-off sequence fails.
bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) {
            return false;
        }
        i += len;
    }
    return true;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two characters after "%": with "%4" at the end, i + 2 equals the size
        // and decoding fails.
        if (i + 2 >= text.size()) return std::nullopt;
        if (!isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
        // For example "%2F" gives 2 * 16 + 15 = 47, a "/"; i then skips both hex digits.
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    // Decoded bytes may form any sequence, so the whole result is checked as UTF-8; "%FF" alone
    // fails here.
    if (!validUtf8(out)) return std::nullopt;
    return out;
}

std::optional<URL> URL::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!isAllowed(c)) return std::nullopt;
        // A "%" must be followed by two hex digits; "%G1" or a trailing "%" rejects the whole
        // text.
        if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return std::nullopt;
    }

    URL url;
    url.text_ = std::string(text);
    std::string_view rest = text;

    // Scheme: a letter, then letters, digits, "+", "-", "."; only when ":" follows
    // before any "/", "?" or "#".
    auto colon = rest.find(':');
    auto firstDelimiter = rest.find_first_of("/?#");
    // In "mailto:a@b" the colon comes first, giving scheme "mailto"; in "a/b:c" the "/" comes
    // first, so no scheme is taken and the colon stays in the path.
    if (colon != std::string_view::npos && (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
        std::string_view scheme = rest.substr(0, colon);
        if (scheme.empty() || !isAlpha(scheme.front())) return std::nullopt;
        for (char c : scheme) {
            if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        }
        url.scheme_ = std::string(scheme);
        rest.remove_prefix(colon + 1);
    }

    // The fragment is cut before the query, so a "?" inside the fragment stays in it.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        url.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        // Userinfo up to the last "@" is dropped and never stored.
        if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
        std::string_view host = authority;
        std::string_view port;
        // A bracketed host keeps its brackets and only ":" may follow "]": "[::1]:8080" gives host
        // "[::1]" and port "8080".
        if (!authority.empty() && authority.front() == '[') {
            auto close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            host = authority.substr(0, close + 1);
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') return std::nullopt;
                port = after.substr(1);
            }
        } else if (auto portColon = authority.rfind(':'); portColon != std::string_view::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
        if (host.find_first_of("[]") != std::string_view::npos && (host.front() != '[' || host.back() != ']')) {
            return std::nullopt;
        }
        if (!port.empty()) {
            // At most five digits keeps value well within int before the range check; "65536"
            // passes the length test and fails the range test.
            if (port.size() > 5) return std::nullopt;
            int value = 0;
            for (char c : port) {
                if (!isDigit(c)) return std::nullopt;
                value = value * 10 + (c - '0');
            }
            if (value > 65535) return std::nullopt;
            url.port_ = value;
        }
        url.host_ = std::string(host);
    }
    url.path_ = std::string(rest);
    return url;
}

// No query gives nullopt and an empty query an empty list. Each "&"-separated item splits at its
// first "="; a name that fails to decode keeps its raw text, while a value takes percentDecode's
// result as it is. Example: "a=1&b" gives (a, 1) and (b, no value).
std::optional<std::vector<URLQueryItem>> URL::queryItems() const {
    if (!query_) return std::nullopt;
    std::vector<URLQueryItem> items;
    std::string_view query = *query_;
    if (query.empty()) return items;
    std::size_t start = 0;
    for (;;) {
        auto end = query.find('&', start);
        std::string_view item = query.substr(start, end == std::string_view::npos ? query.npos : end - start);
        URLQueryItem parsed;
        auto eq = item.find('=');
        parsed.name = percentDecode(item.substr(0, eq)).value_or(std::string(item.substr(0, eq)));
        if (eq != std::string_view::npos) parsed.value = percentDecode(item.substr(eq + 1));
        items.push_back(std::move(parsed));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return items;
}

void appendPercentEncoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto unreserved = [](char ch) {
        return isAlpha(ch) || isDigit(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~';
    };
    // Runs of unreserved characters are copied whole, each other byte as "%XX".
    for (std::size_t b = 0; b < text.size();) {
        std::size_t run = b;
        while (run < text.size() && unreserved(text[run])) ++run;
        out.append(text.data() + b, run - b);
        if (run == text.size()) break;
        // The byte is read unsigned so bytes above 0x7F index the table correctly: 0xE9 gives
        // "%E9".
        const auto c = static_cast<unsigned char>(text[run]);
        const char escaped[] = {'%', kHex[c >> 4], kHex[c & 0x0F]};
        out.append(escaped, sizeof escaped);
        b = run + 1;
    }
}

std::string percentEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    appendPercentEncoded(out, text);
    return out;
}

}  // namespace velotra::platform
