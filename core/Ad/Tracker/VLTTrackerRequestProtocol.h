#pragma once

#include <velotra/core/Network/VLTHttpClient.h>
#include <velotra/platform/Foundation/Error.h>

#include <velotra/platform/Foundation/Json.h>

#include <functional>
#include <optional>
#include <string>

namespace velotra {

/// The fire-and-forget sender of tracker calls: straight to the server-given
/// URL, without the kit's default parameters, headers or base URL.
class VLTTrackerRequestProtocol {
public:
    using SuccessCallback = std::function<void(const Json& reply)>;
    /// The platform error, and the HTTP response that failed (nil when none arrived).
    using FailureCallback =
        std::function<void(const platform::Error& error, const std::optional<VLTHttpResponse>& response)>;

    virtual ~VLTTrackerRequestProtocol() = default;

    /// `get:` - one GET of the URL; nothing is reported.
    virtual void get(const std::string& url) = 0;

    /// `post:withParams:asJSON:onSuccess:onFailure:` - a JSON body when
    /// `asJson`, else a form body. Both callbacks are optional.
    virtual void post(const std::string& url, const Json& params, bool asJson, SuccessCallback onSuccess,
                      FailureCallback onFailure) = 0;
};

}  // namespace velotra
