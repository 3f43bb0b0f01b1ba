#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Network/VLTError.h>
#include <velotra/core/Network/VLTHttpClient.h>
#include <velotra/core/Network/VLTRequestHeaderDelegate.h>
#include <velotra/core/Utils/VLTJson.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The kit's HTTP request object for its own servers and for most
/// server-given URLs. One object carries a base URL (or none), an ordered list
/// of header suppliers and a switch that leaves out the default parameters;
/// callers may fire several calls on it. Thread-safe; calls may start on any
/// thread, and every outcome arrives on the main queue, never inside the call.
///
/// Each call: URL "<baseUrl>/<path>" (the path alone without a base URL);
/// parameters: the default parameters (VLTParamsBuilder) with the caller's
/// merged over them, or the caller's alone with ignoreDefaultParams; headers:
/// "Content-Type" of the body encoding, then each supplier's headers in list
/// order, then VLTRequestHeaders::defaultHeaders(url) on top (names compare
/// without regard to case; a later value replaces an earlier one in place).
///
/// Replies are JSON with null-valued keys removed at every depth; an empty
/// body gives null. A GET accepts only an object or array, a POST also a bare
/// value. Failures (transport, time-out, status outside 2xx, a reply that is
/// not JSON, not UTF-8, nested deeper than 512 levels, truncated or larger than
/// VLTHttpClient::kMaxResponseBytes) become a VLTError.
class VELOTRA_EXPORT VLTRequest {
public:
    using SuccessCallback = std::function<void(const Json& reply)>;
    using FailureCallback = std::function<void(const VLTError& error)>;
    /// A success callback that takes the reply (moves it away, as onto the
    /// background queue), so that neither a copy of a large reply nor its
    /// release costs the main thread.
    using TakingSuccessCallback = std::function<void(Json&& reply)>;

    static constexpr double kDefaultTimeout = VLTHttpRequest::kDefaultTimeoutSeconds;

    /// `requestWithBaseUrl:`: paths are appended to `baseUrl` after a "/"
    /// (nil: as requestWithoutBaseUrl).
    static std::shared_ptr<VLTRequest> requestWithBaseUrl(std::optional<std::string> baseUrl);
    /// `requestWithoutBaseUrl`: paths are then whole URLs.
    static std::shared_ptr<VLTRequest> requestWithoutBaseUrl();

    explicit VLTRequest(std::optional<std::string> baseUrl);
    VLTRequest(const VLTRequest&) = delete;
    VLTRequest& operator=(const VLTRequest&) = delete;

    const std::optional<std::string>& baseUrl() const { return baseUrl_; }

    /// `addHeaderDelegate:`: appends the supplier (held strongly) unless the
    /// list already holds that very object. A null supplier is ignored.
    void addHeaderDelegate(std::shared_ptr<VLTRequestHeaderDelegate> delegate);
    std::vector<std::shared_ptr<VLTRequestHeaderDelegate>> headerDelegates() const;

    /// `setIgnoreDefaultParams:`: with true, requests send the caller's
    /// parameters alone, without the kit's default parameters.
    void setIgnoreDefaultParams(bool ignore);
    bool ignoreDefaultParams() const;

    /// `get:withParams:onSuccess:onFailure:`: GET, parameters in the query, 5 s.
    /// `params` is a JSON object or null (none); either callback may be empty.
    void get(const std::string& path, const Json& params, SuccessCallback onSuccess,
             FailureCallback onFailure);
    /// `get:withParams:timeout:onSuccess:onFailure:` - as above, with a time-out in seconds.
    void get(const std::string& path, const Json& params, double timeout, SuccessCallback onSuccess,
             FailureCallback onFailure);

    /// `get:withParams:timeout:onSuccess:onFailure:` whose onSuccess takes the reply.
    void getTakingReply(const std::string& path, const Json& params, double timeout,
                        TakingSuccessCallback onSuccess, FailureCallback onFailure);

    /// `post:withParams:onSuccess:onFailure:`: form body, 5 s.
    void post(const std::string& path, const Json& params, SuccessCallback onSuccess,
              FailureCallback onFailure);
    /// `post:withParams:timeout:onSuccess:onFailure:` - form body, a time-out in seconds.
    void post(const std::string& path, const Json& params, double timeout, SuccessCallback onSuccess,
              FailureCallback onFailure);
    /// `post:withParams:isJson:onSuccess:onFailure:`: JSON body when `isJson`, else form.
    void post(const std::string& path, const Json& params, bool isJson, SuccessCallback onSuccess,
              FailureCallback onFailure);
    /// `post:withParams:isJson:timeout:onSuccess:onFailure:` - JSON or form body,
    /// a time-out in seconds.
    void post(const std::string& path, const Json& params, bool isJson, double timeout,
              SuccessCallback onSuccess, FailureCallback onFailure);

    /// `makeRequestUrlForPath:`: the base URL, "/" and `path`; `path` itself without a base URL.
    std::string makeRequestUrlForPath(const std::string& path) const;
    /// `makeRequestParams:`: null when there are no parameters at all.
    Json makeRequestParams(const Json& params) const;
    /// `getHeaders`, for a call to `url`: suppliers in order, defaults on top.
    VLTHttpHeaders getHeaders(const std::string& url) const;

    /// application/x-www-form-urlencoded text of a JSON object. Keys in
    /// ascending order; every byte but the unreserved characters
    /// (A-Z a-z 0-9 - . _ ~) percent-encoded, space as %20. Nested values:
    /// an object member as "key[sub]", array elements as "key[]", at any depth;
    /// empty objects and arrays send nothing. Strings as they are, numbers as
    /// JSON writes them, booleans "true"/"false", null as an empty value.
    static std::string formEncode(const Json& params);

private:
    enum class Encoding { Query, Form, Json };
    std::string logPath(const std::string& path) const;
    /// Merges the suppliers' headers, then the defaults, into `headers`.
    void mergeHeaders(VLTHttpHeaders& headers, const std::string& url) const;
    void send(const char* method, const std::string& path, const Json& params, Encoding encoding,
              double timeout, TakingSuccessCallback onSuccess, FailureCallback onFailure);

    const std::optional<std::string> baseUrl_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<VLTRequestHeaderDelegate>> headerDelegates_;
    bool ignoreDefaultParams_ = false;
};

}  // namespace velotra
