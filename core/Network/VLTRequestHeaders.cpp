#include "core/Network/VLTRequestHeaders.h"

#include "core/DependencyInjection/VLTServiceUrlProvider.h"
#include "core/Network/VLTAuthTokenSource.h"
#include "core/Utils/VLTDeviceInfo.h"
#include "core/Velotra.h"

namespace velotra {

VLTHttpHeaders VLTRequestHeaders::defaultHeaders() {
    return build(true);
}

VLTHttpHeaders VLTRequestHeaders::defaultHeaders(std::string_view url) {
    return build(VLTServiceUrlProvider::isServiceUrl(url));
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
    if (auto config = Velotra::sharedInstance()->config()) headers.emplace_back("Mivo-App-ID", config->appId());
    headers.emplace_back("Time-Zone", facts->timezone);
    return headers;
}

}  // namespace velotra
