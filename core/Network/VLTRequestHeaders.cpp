#include <velotra/core/Network/VLTRequestHeaders.h>

#include <velotra/core/Network/VLTAuthTokenSource.h>
#include <velotra/core/Network/VLTRequestHooks.h>
#include <velotra/core/Utils/VLTDeviceInfo.h>

namespace velotra {

VLTHttpHeaders VLTRequestHeaders::defaultHeaders() {
    return build(true);
}

VLTHttpHeaders VLTRequestHeaders::defaultHeaders(std::string_view url) {
    return build(VLTIsServiceUrl(url));
}

VLTHttpHeaders VLTRequestHeaders::build(bool withCredentials) {
    VLTHttpHeaders headers;
    headers.reserve(6);
    if (withCredentials) {
        if (auto token = VLTCurrentAuthToken()) {
            headers.emplace_back("accept-encoding", "identity");
            headers.emplace_back("Authorization", "Bearer " + *token);
        }
    }
    const auto facts = VLTDeviceInfo::cachedFacts();
    headers.emplace_back("User-Agent", facts->userAgent);
    headers.emplace_back("Mivo-SDK-Agent", facts->userAgent);
    if (auto appId = VLTCurrentAppId()) headers.emplace_back("Mivo-App-ID", std::move(*appId));
    headers.emplace_back("Time-Zone", facts->timezone);
    return headers;
}

}  // namespace velotra
