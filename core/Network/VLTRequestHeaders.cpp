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
    std::string agent = VLTDeviceInfo::userAgent();
    headers.emplace_back("User-Agent", agent);
    headers.emplace_back("Mivo-SDK-Agent", std::move(agent));
    if (auto config = Velotra::sharedInstance()->config()) headers.emplace_back("Mivo-App-ID", config->appId());
    headers.emplace_back("Time-Zone", VLTDeviceInfo::timezone());
    return headers;
}

}  // namespace velotra
