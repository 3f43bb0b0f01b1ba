/*
 * Reduces HTTP request URLs to origin keys and checks requests and header text for the transport.
 * originKey first tries plainOrigin, a fast string read for URLs that isPlainHttpUrl accepts. When
 * that fails it falls back to HttpTransport::originOf, which parses with libcurl through parseUrl,
 * and then to the URL itself. requestError checks the method token and parses only URLs that fail
 * the plain check. The header helpers trim text and compare names ASCII case-insensitively.
 */
#include <velotra/platform/Net/HttpText.h>

#include <velotra/platform/Foundation/AsciiCase.h>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace velotra::platform {

namespace http {

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isHeaderSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

// "scheme://host:port" of a plain http(s) URL (see isPlainHttpUrl) as
// HttpTransport::originOf writes it, read without a parse; nil when the
// authority holds anything but a name or address and digits of a port.
std::optional<std::string> plainOrigin(std::string_view url) {
    const std::size_t rest = url[4] == ':' ? 7 : 8;
    std::string_view authority = url.substr(rest, url.find_first_of("/?#", rest) - rest);
    // Userinfo is dropped: "u:p@h:81" leaves "h:81".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    const std::size_t close = authority.find(']');
    const std::size_t colon = authority.rfind(':');
    // Only a colon after any ']' starts a port: "[::1]" has none, while "[::1]:8080" splits into
    // "[::1]" and "8080".
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // A '%' in the host, or a port that is too long or not all digits, returns nil, so originKey
    // parses the URL with libcurl instead.
    if (host.empty() || host.find('%') != std::string_view::npos || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const bool secure = rest == 8;
    long number = port.empty() ? (secure ? 443 : 80) : std::strtol(std::string(port).c_str(), nullptr, 10);
    std::string origin = secure ? "https://" : "http://";
    for (char c : host) origin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    origin += ':';
    origin += std::to_string(number);
    return origin;
}

}  // namespace

std::optional<UrlParts> parseUrl(std::string_view url) {
    // libcurl reads a C string, so an embedded NUL would cut the URL short; such URLs are refused
    // up front.
    if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
    CURLU* handle = curl_url();
    if (!handle) return std::nullopt;
    std::optional<UrlParts> parts;
    std::string text(url);
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
            UrlParts p;
            p.scheme = lower(scheme);
            if (curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) p.host = lower(host);
            // CURLU_DEFAULT_PORT makes libcurl report the scheme's default port when the URL names
            // none.
            if (curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
                p.port = std::strtol(port, nullptr, 10);
            parts = std::move(p);
        }
        // curl_free does nothing for a part that was never filled.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(handle);
    return parts;
}

bool isHttpScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

bool isPlainHttpUrl(std::string_view url) {
    std::size_t rest = 0;
    if (equalsIgnoringCase(url.substr(0, 7), "http://"))
        rest = 7;
    else if (equalsIgnoringCase(url.substr(0, 8), "https://"))
        rest = 8;
    else
        return false;
    // An empty authority, or one that starts with a path, query, fragment, '@' or ':', is left to
    // the full parser.
    if (rest == url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#' || url[rest] == '@' ||
        url[rest] == ':')
        return false;
    // Read to the end without stopping at the first blank or control
    // character: a loop without an exit the compiler can widen, cheaper on
    // the long query of every request than a search that stops early.
    unsigned char refused = 0;
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Space, controls and DEL set the flag; bytes above 0x7f pass.
        refused |= static_cast<unsigned char>((u <= 0x20) | (u == 0x7f));
    }
    return refused == 0;
}

bool isMethodToken(const std::string& method) {
    if (method.empty()) return false;
    // With letters and digits, these are the token characters HTTP allows in a method.
    static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
    return std::all_of(method.begin(), method.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || kExtra.find(c) != std::string_view::npos;
    });
}

bool isIdempotent(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" || method == "OPTIONS" ||
           method == "TRACE";
}

std::string originKey(const std::string& url) {
    std::optional<std::string> origin =
        isPlainHttpUrl(url) ? plainOrigin(url) : std::optional<std::string>();
    if (!origin) origin = HttpTransport::originOf(url);
    return origin ? std::move(*origin) : url;
}

std::string trimmed(std::string_view text) {
    std::string out;
    appendHeaderText(out, text);
    return out;
}

// Plain URLs are not parsed here. A URL that parses with a non-http scheme gets kUnsupportedURL;
// one that does not parse, or has no host, gets kBadURL.
std::optional<Error> requestError(const HttpTransport::Request& request) {
    std::optional<Error> error;
    if (!isMethodToken(request.method)) {
        error = Error(url_error::kDomain, url_error::kUnknown, "invalid HTTP method");
    } else if (!isPlainHttpUrl(request.url)) {
        auto parts = parseUrl(request.url);
        if (parts && !isHttpScheme(parts->scheme))
            error = Error(url_error::kDomain, url_error::kUnsupportedURL, "only http and https URLs are loaded");
        else if (!parts || parts->host.empty())
            error = Error(url_error::kDomain, url_error::kBadURL, "unparsable URL");
    }
    return error;
}

}  // namespace http

void appendHeaderText(std::string& out, std::string_view text) {
    // Header space is trimmed at both ends. Inside, CR, LF and NUL are removed while spaces and
    // tabs stay, so " a\r\nb " appends "ab".
    std::size_t b = 0, e = text.size();
    while (b < e && http::isHeaderSpace(text[b])) ++b;
    while (e > b && http::isHeaderSpace(text[e - 1])) --e;
    // Copied in runs between the characters that are left out.
    while (b < e) {
        std::size_t run = b;
        while (run < e && text[run] != '\r' && text[run] != '\n' && text[run] != '\0') ++run;
        out.append(text.data() + b, run - b);
        // Steps past the removed character; at the trimmed end, run equals e and the loop stops.
        b = run + 1;
    }
}

bool sameHeaderName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name) {
    // Returns the first match, so later headers of the same name are ignored.
    for (const auto& [n, v] : headers) {
        if (sameHeaderName(n, name)) return v;
    }
    return std::nullopt;
}

std::optional<std::string> HttpTransport::originOf(std::string_view url) {
    auto parts = http::parseUrl(url);
    if (!parts || !http::isHttpScheme(parts->scheme) || parts->host.empty()) return std::nullopt;
    return parts->scheme + "://" + parts->host + ":" + std::to_string(parts->port);
}

}  // namespace velotra::platform
