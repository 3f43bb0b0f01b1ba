#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/Foundation/Error.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velotra::testing {
class VLTHttpClientTestAccess;
}

namespace velotra {

/// Header fields in the order they are sent. Names compare without regard to case.
using VLTHttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// One HTTP call as the kit's HTTP client takes it.
struct VELOTRA_EXPORT VLTHttpRequest {
    /// An HTTP method token ("GET", "POST", ...).
    std::string method = "GET";
    /// Absolute http or https URL; nil or anything else fails the call.
    std::optional<std::string> url;
    /// Sent in this order; CR, LF and NUL are removed from names and values.
    VLTHttpHeaders headers;
    /// Request body (sent for every method but GET and HEAD when not empty; a
    /// POST always sends one, possibly empty).
    std::string body;
    /// The request layer's default time-out in seconds (DEFAULT_TIMEOUT,
    /// VLTRequest::kDefaultTimeout): the one definition of it.
    static constexpr double kDefaultTimeoutSeconds = 5.0;

    /// Whole-call limit in seconds (real time), counted from send(), the time
    /// the call waits for a connection included; not positive or not finite
    /// means 60 s.
    double timeoutSeconds = kDefaultTimeoutSeconds;
    /// One of the kit's own service calls (session, ads, rewards, points,
    /// analytics): it starts before every other waiting transfer and is not
    /// held to the per-origin limit of third-party ones (trackers, pages).
    bool serviceCall = false;
    /// How a successful reply's body is read before the completion runs (a
    /// large one on a background thread): kept as text only, or also parsed
    /// as JSON into VLTHttpResponse::json (http::parseJsonReply: nulls
    /// removed; a bare value accepted only with JsonOrBareValue). A reply that
    /// does not parse fails the call with the parse error.
    enum class ReplyFormat { Text, Json, JsonOrBareValue };
    ReplyFormat replyFormat = ReplyFormat::Text;
};

/// The outcome of one call.
struct VELOTRA_EXPORT VLTHttpResponse {
    /// Status of the final response (after redirects); 0 when none arrived.
    std::int64_t statusCode = 0;
    /// Header fields of the final response, in order.
    VLTHttpHeaders headers;
    /// Body of the final response (also of a failing one, up to the size bound).
    std::string body;
    /// The parsed reply of a successful call that asked for JSON (null for a
    /// blank body); null otherwise.
    Json json;
    /// Nil on success. Else a platform::url_error (domain url_error::kDomain):
    /// a final status outside 2xx is kBadServerResponse with the status, body,
    /// headers and URL in the user info (error_key::...).
    std::optional<platform::Error> error;

    bool ok() const { return !error.has_value(); }
};

/// The kit's HTTP client: the kit's policy (which headers go where, redirects,
/// error codes) over the platform's HTTP transport (platform/Net).
///
/// Transfers run on the main run loop (see platform::HttpTransport); every
/// completion is posted to platform::RunLoop::main(), never run inside send(). Exactly one outcome per
/// call. Each call is a fresh session (no cookie engine, no stored
/// credentials, no state carried over), but connections to the same origin are
/// kept and reused. Calls run concurrently: two calls started one after the
/// other may reach the server, and complete, in either order.
///
/// Protocol limits, for every call: only http and https, redirects included
/// (at most kMaxRedirects, to http/https only); a redirect that leaves the
/// request's origin drops every header the call was given, for the rest of
/// the call, and a request with a body (a POST, or another method with one)
/// is never sent to another origin: such a redirect fails the call with
/// url_error::kUnsupportedURL; TLS verification always on;
/// replies larger than kMaxResponseBytes fail with
/// url_error::kDataLengthExceedsMaximum; a truncated reply fails with
/// url_error::kNetworkConnectionLost; a time-out fails with url_error::kTimedOut.
class VELOTRA_EXPORT VLTHttpClient {
public:
    using Completion = std::function<void(VLTHttpResponse)>;

    static constexpr std::size_t kMaxResponseBytes = 16u * 1024u * 1024u;
    static constexpr long kMaxRedirects = 5;

    /// The process-wide client, created on first use; it lives for the
    /// process, as the transport does, and nothing of either runs at exit:
    /// calls still in flight when the process exits get no outcome.
    static VLTHttpClient& shared();

    VLTHttpClient();
    ~VLTHttpClient();
    VLTHttpClient(const VLTHttpClient&) = delete;
    VLTHttpClient& operator=(const VLTHttpClient&) = delete;

    /// Starts the call and returns at once. `completion` (may be empty) runs on
    /// the main queue with the outcome.
    void send(VLTHttpRequest request, Completion completion);

private:
    friend class testing::VLTHttpClientTestAccess;
    /// The shared client when it was made, else null (it is never made here).
    static VLTHttpClient* sharedIfMade();
    /// Lets calls started afterwards take their own time-outs again.
    void liftTimeoutCap();
    /// Caps the time-out of every call started afterwards (to `seconds`, when
    /// it is finite and positive).
    void capTimeouts(double seconds);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

namespace http {

/// Removes CR, LF and NUL.
VELOTRA_EXPORT std::string sanitizeHeaderText(std::string_view text);

/// The value of the first field named `name` (any case), nil when absent.
VELOTRA_EXPORT std::optional<std::string> headerValue(const VLTHttpHeaders& headers,
                                                      std::string_view name);

/// Replaces the value of the field named `name` (any case) where it stands, or
/// appends it.
VELOTRA_EXPORT void setHeader(VLTHttpHeaders& headers, std::string name, std::string value);

/// Case-insensitive ASCII comparison of header names.
VELOTRA_EXPORT bool sameHeaderName(std::string_view a, std::string_view b);

/// "scheme://host:port" of an absolute http or https URL, scheme and host in
/// lower case, the port always written (80/443 when the URL has none); nil for
/// anything else. Parsed the way the client parses URLs.
VELOTRA_EXPORT std::optional<std::string> originOf(std::string_view url);

/// Compact JSON text of a value; invalid UTF-8 inside texts becomes U+FFFD.
VELOTRA_EXPORT std::string jsonText(const Json& value);

/// Replies nested deeper than this are refused, as soon as the parse reaches
/// that depth: walking a value (logging, models) recurses once per level.
inline constexpr std::size_t kMaxReplyDepth = 512;

/// The JSON reply of a successful call with null-valued keys removed at every
/// depth (nil for a blank body), or the parse error that fails the call
/// (platform kCannotParseResponse, the response's status in the user info).
/// A bare JSON value (not an object or array) is refused unless accepted.
VELOTRA_EXPORT std::pair<Json, std::optional<platform::Error>> parseJsonReply(const VLTHttpResponse& response,
                                                                            bool acceptBareValue);

}  // namespace http
}  // namespace velotra
