#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace velotra::platform {

/// The system's error value: a domain, a code, a message and a user-info
/// dictionary that can carry any value (the kit's own error travels inside one).
struct VELOTRAPLATFORM_EXPORT Error {
    std::string domain;
    std::int64_t code = 0;
    std::string message;
    std::map<std::string, std::any> userInfo;

    Error() = default;
    Error(std::string domain, std::int64_t code, std::string message = {});

    /// The user-info value under `key` when it holds a T.
    template <class T>
    std::optional<T> info(const std::string& key) const {
        auto it = userInfo.find(key);
        if (it == userInfo.end()) return std::nullopt;
        if (const T* v = std::any_cast<T>(&it->second)) return *v;
        return std::nullopt;
    }

    /// The HTTP status of the failing response carried in the user info, 0 without one.
    std::int64_t httpStatusCode() const;

    /// "domain (code): message" for logs.
    std::string description() const;
};

/// Errors of URL loading: domain and codes as the HTTP client reports them.
namespace url_error {
inline constexpr const char* kDomain = "VelotraURLErrorDomain";
inline constexpr std::int64_t kUnknown = -1;
inline constexpr std::int64_t kCancelled = -999;
inline constexpr std::int64_t kBadURL = -1000;
inline constexpr std::int64_t kTimedOut = -1001;
inline constexpr std::int64_t kUnsupportedURL = -1002;
inline constexpr std::int64_t kCannotFindHost = -1003;
inline constexpr std::int64_t kCannotConnectToHost = -1004;
inline constexpr std::int64_t kNetworkConnectionLost = -1005;
inline constexpr std::int64_t kHTTPTooManyRedirects = -1007;
inline constexpr std::int64_t kBadServerResponse = -1011;
inline constexpr std::int64_t kCannotDecodeContentData = -1016;
inline constexpr std::int64_t kCannotParseResponse = -1017;
inline constexpr std::int64_t kDataLengthExceedsMaximum = -1103;
inline constexpr std::int64_t kSecureConnectionFailed = -1200;
}  // namespace url_error

/// User-info keys that the HTTP client fills on a failure.
namespace error_key {
/// std::int64_t: status code of the failing HTTP response.
inline constexpr const char* kHttpStatusCode = "HTTPStatusCode";
/// std::string: body of the failing HTTP response.
inline constexpr const char* kResponseBody = "HTTPResponseBody";
/// std::map<std::string, std::string>: headers of the failing HTTP response.
inline constexpr const char* kResponseHeaders = "HTTPResponseHeaders";
/// std::string: the URL that failed.
inline constexpr const char* kFailingURL = "FailingURL";
}  // namespace error_key

}  // namespace velotra::platform
