#pragma once

#include <velotra/core/Network/VLTHttpClient.h>

#include <memory>
#include <string_view>

namespace velotra {

/// The headers every VLTRequest call carries: what they are made of (the auth
/// token, the device facts, the app id) is read afresh for every call.
class VLTRequestHeaders {
public:
    VLTRequestHeaders() = delete;

    /// `defaultHeaders`, as sent to the kit's own service addresses, in order:
    /// with an auth token, "accept-encoding" = "identity" and "Authorization" =
    /// "Bearer <token>"; then "User-Agent" and "Mivo-SDK-Agent" (the device user
    /// agent), "Mivo-App-ID" (the configuration's app id, VLTCurrentAppId, left out
    /// before the host configures the kit) and "Time-Zone" (the system time-zone name).
    static VLTHttpHeaders defaultHeaders();

    /// The default headers for a call to `url`: "accept-encoding" and
    /// "Authorization" only when `url` is on the origin of one of the kit's
    /// service addresses in use (VLTIsServiceUrl), never for server-given or
    /// host-supplied URLs.
    static VLTHttpHeaders defaultHeaders(std::string_view url);

    /// `defaultHeaders(url)`, shared: the same fields are kept while the
    /// token, the device facts and the app id they were made of stay the
    /// same (each is read for every call, so a sign-in, a new token or an app
    /// id set shows in the next call).
    static std::shared_ptr<const VLTHttpHeaders> sharedDefaultHeaders(std::string_view url);

private:
    static std::shared_ptr<const VLTHttpHeaders> build(bool withCredentials);
};

}  // namespace velotra
