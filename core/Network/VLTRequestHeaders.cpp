#include <velotra/core/Network/VLTRequestHeaders.h>

#include <velotra/core/Network/VLTAuthTokenSource.h>
#include <velotra/core/Network/VLTRequestHooks.h>
#include <velotra/core/Utils/VLTDeviceInfo.h>

#include <mutex>

namespace velotra {
namespace {

// The default headers as last built, with what they were built from.
struct Built {
    std::optional<std::string> token;
    std::shared_ptr<const VLTDeviceFacts> facts;
    std::optional<std::string> appId;
    VLTHttpHeaders headers;
};

VLTHttpHeaders buildHeaders(const std::optional<std::string>& token, const VLTDeviceFacts& facts,
                            const std::optional<std::string>& appId) {
    VLTHttpHeaders headers;
    headers.reserve(6);
    if (token) {
        headers.emplace_back("accept-encoding", "identity");
        headers.emplace_back("Authorization", "Bearer " + *token);
    }
    headers.emplace_back("User-Agent", facts.userAgent);
    headers.emplace_back("Mivo-SDK-Agent", facts.userAgent);
    if (appId) headers.emplace_back("Mivo-App-ID", *appId);
    headers.emplace_back("Time-Zone", facts.timezone);
    return headers;
}

}  // namespace

VLTHttpHeaders VLTRequestHeaders::defaultHeaders() {
    return *build(true);
}

VLTHttpHeaders VLTRequestHeaders::defaultHeaders(std::string_view url) {
    return *build(VLTIsServiceUrl(url));
}

std::shared_ptr<const VLTHttpHeaders> VLTRequestHeaders::sharedDefaultHeaders(std::string_view url) {
    return build(VLTIsServiceUrl(url));
}

std::shared_ptr<const VLTHttpHeaders> VLTRequestHeaders::build(bool withCredentials) {
    // One kept set with credentials and one without; the token, the facts
    // and the app id are read for every call and the set is built again when
    // one of them changed (a sign-in, a new token, facts read again).
    struct Cache {
        std::mutex mutex;
        std::shared_ptr<const Built> kept[2];
    };
    static auto* cache = new Cache();  // lives for the process
    auto token = withCredentials ? VLTCurrentAuthToken() : std::nullopt;
    auto facts = VLTDeviceInfo::cachedFacts();
    auto appId = VLTCurrentAppId();
    auto& slot = cache->kept[withCredentials ? 1 : 0];
    {
        std::lock_guard lock(cache->mutex);
        if (slot && slot->facts == facts && slot->token == token && slot->appId == appId)
            return std::shared_ptr<const VLTHttpHeaders>(slot, &slot->headers);
    }
    auto fresh = std::make_shared<Built>();
    fresh->headers = buildHeaders(token, *facts, appId);
    fresh->token = std::move(token);
    fresh->facts = std::move(facts);
    fresh->appId = std::move(appId);
    const VLTHttpHeaders* headers = &fresh->headers;
    std::lock_guard lock(cache->mutex);
    slot = fresh;
    return std::shared_ptr<const VLTHttpHeaders>(std::move(fresh), headers);
}

}  // namespace velotra
