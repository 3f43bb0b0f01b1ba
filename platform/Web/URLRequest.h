#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/URL.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velotra::platform {

/// How a load may use cached data. Recorded with the request; the engines keep
/// no cache, so every load goes to the network.
enum class URLRequestCachePolicy {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
};

/// A request a web view loads (the system's URL request, as far as the kit
/// sets it): the URL (may be absent), the cache policy and the time-out.
struct VELOTRAPLATFORM_EXPORT URLRequest {
    /// The default time-out of a request, in seconds.
    static constexpr double kDefaultTimeoutInterval = 60.0;

    std::optional<URL> url;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    /// Seconds the whole load may take, redirects included; 0, a negative or
    /// a non-finite value means kDefaultTimeoutInterval.
    double timeoutInterval = kDefaultTimeoutInterval;

    URLRequest() = default;
    explicit URLRequest(std::optional<URL> url,
                        URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy,
                        double timeoutInterval = kDefaultTimeoutInterval)
        : url(std::move(url)), cachePolicy(cachePolicy), timeoutInterval(timeoutInterval) {}
};

/// The reply to a request: the URL it answered, its MIME type (lowercase,
/// without parameters) and its HTTP status (0 for a reply that is not HTTP).
struct VELOTRAPLATFORM_EXPORT URLResponse {
    std::optional<URL> url;
    std::string mimeType = "text/html";
    int statusCode = 200;
    /// Body length the reply announced, -1 when unknown.
    std::int64_t expectedContentLength = -1;
};

}  // namespace velotra::platform
