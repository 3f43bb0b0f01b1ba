#pragma once

// The transport's reading and checking of request text: URLs (as libcurl
// parses them), origins, methods and header fields. Kit-internal.

#include <velotra/platform/Net/HttpTransport.h>

#include <optional>
#include <string>
#include <string_view>

namespace velotra::platform::http {

struct UrlParts {
    std::string scheme;
    std::string host;
    long port = 0;
};

/// Parses an absolute URL with libcurl's own parser, so that what is checked
/// is what the transfer will connect to. Nil for text it does not accept.
std::optional<UrlParts> parseUrl(std::string_view url);

bool isHttpScheme(const std::string& scheme);

/// An "http://" or "https://" URL (any case) with a host part and without
/// blanks or control characters: one that parseUrl would accept as far as the
/// scheme and host go. What else libcurl refuses in it fails the transfer as
/// a bad URL, as parseUrl would have; this spares a parse per request.
bool isPlainHttpUrl(std::string_view url);

bool isMethodToken(const std::string& method);

/// Methods whose request may be sent twice with the effect of once.
bool isIdempotent(const std::string& method);

/// The origin a transfer counts against (its URL when none can be read).
std::string originKey(const std::string& url);

/// A header name or value as it is kept: see appendHeaderText.
std::string trimmed(std::string_view text);

/// Why the request cannot be sent at all (a method that is not a token, a URL
/// that is not an absolute http(s) one), with its url_error code; nil when it can.
std::optional<Error> requestError(const HttpTransport::Request& request);

}  // namespace velotra::platform::http
