#include <velotra/core/Utils/VLTConstants.h>

#include <array>
#include <cstddef>
#include <string_view>

// Build-time addresses. The service addresses are a server origin followed by
// the service's fixed path, as the service-URL provider builds them; a default
// that already ends with the path is taken as it is. The pre-production and
// staging addresses may be given as compile definitions of their own; without
// them they are the production address of this build (one deployment, one
// server).
#ifndef VELOTRA_VERSION_TEXT
#define VELOTRA_VERSION_TEXT "0.0.0"
#endif
#ifndef VELOTRA_DEFAULT_CAMPAIGN_V3_URL
#error "VELOTRA_DEFAULT_CAMPAIGN_V3_URL must be defined by the build"
#endif
#ifndef VELOTRA_DEFAULT_INQUIRY_URL
#error "VELOTRA_DEFAULT_INQUIRY_URL must be defined by the build"
#endif
#ifndef VELOTRA_DEFAULT_CAMPAIGN_V3_URL_BETA
#define VELOTRA_DEFAULT_CAMPAIGN_V3_URL_BETA VELOTRA_DEFAULT_CAMPAIGN_V3_URL
#endif
#ifndef VELOTRA_DEFAULT_CAMPAIGN_V3_URL_ALPHA
#define VELOTRA_DEFAULT_CAMPAIGN_V3_URL_ALPHA VELOTRA_DEFAULT_CAMPAIGN_V3_URL
#endif
#ifndef VELOTRA_DEFAULT_INQUIRY_URL_BETA
#define VELOTRA_DEFAULT_INQUIRY_URL_BETA VELOTRA_DEFAULT_INQUIRY_URL
#endif

namespace {

/// `origin` without trailing slashes, followed by `path` unless it already
/// ends with it; zero-terminated, padded with zeros.
template <std::size_t N, std::size_t M>
constexpr std::array<char, N + M - 1> serviceAddress(const char (&origin)[N], const char (&path)[M]) {
    std::array<char, N + M - 1> out{};
    std::string_view o(origin, N - 1);
    std::string_view p(path, M - 1);
    while (!o.empty() && o.back() == '/') o.remove_suffix(1);
    std::size_t at = 0;
    for (char c : o) out[at++] = c;
    bool hasPath = o.size() >= p.size() && o.substr(o.size() - p.size()) == p;
    if (!hasPath) {
        for (char c : p) out[at++] = c;
    }
    return out;
}

constexpr const char kCampaignV3Path[] = "/api/v3";
constexpr const char kInquiryPath[] = "/offerwall/inquiry";

constexpr auto kApiUrl = serviceAddress(VELOTRA_DEFAULT_CAMPAIGN_V3_URL, kCampaignV3Path);
constexpr auto kApiUrlBeta = serviceAddress(VELOTRA_DEFAULT_CAMPAIGN_V3_URL_BETA, kCampaignV3Path);
constexpr auto kApiUrlAlpha = serviceAddress(VELOTRA_DEFAULT_CAMPAIGN_V3_URL_ALPHA, kCampaignV3Path);
constexpr auto kInquiryUrl = serviceAddress(VELOTRA_DEFAULT_INQUIRY_URL, kInquiryPath);
constexpr auto kInquiryUrlBeta = serviceAddress(VELOTRA_DEFAULT_INQUIRY_URL_BETA, kInquiryPath);

static_assert(std::string_view(serviceAddress("https://a.example/", "/p").data()) == "https://a.example/p");
static_assert(std::string_view(serviceAddress("https://a.example/p", "/p").data()) == "https://a.example/p");

}  // namespace

namespace velotra {

const double VelotraVersionNumber = 100.0;
const char* const VelotraVersionString = VELOTRA_VERSION_TEXT;

const char* const VLT_SDK_VERSION = "30104";
// DEFAULT_TIMEOUT is the request layer's, defined beside it (core/Network/VLTHttpClient.cpp).
const std::int64_t VLT_DEFAULT_AD_EXPIRATION = 3600;

const float VLT_IMPRESSION_CHECKER_TICK_INTERVAL = 0.1f;
const float VLT_IMPRESSION_MINIMUM_AREA_RATIO = 0.5f;
const double VLT_IMPRESSION_MINIMUM_DURATION = 0.0;
const std::int64_t VLT_PRELOAD_COUNT = 3;
const float VLT_PARALLEL_REQUEST_TIMEOUT = 5.0f;

const char* const DEFAULT_USER_AGENT =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 9_1 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) "
    "Version/9.0 Mobile/13B143 Safari/601.1";

const char* const VLT_API_URL = kApiUrl.data();
const char* const VLT_API_URL_BETA = kApiUrlBeta.data();
const char* const VLT_API_URL_ALPHA = kApiUrlAlpha.data();

const char* const INQUIRY_URL = kInquiryUrl.data();
const char* const INQUIRY_URL_BETA = kInquiryUrlBeta.data();
const char* const INQUIRY_URL_ALPHA = kInquiryUrlBeta.data();

const char* const kExtraMinimumStayDuration = "minimum_stay_duration";
const char* const VLTSessionRegisteredNotification = "VLTSessionRegisteredNotification";
const char* const kVLTReachabilityChangedNotification = "kNetworkVLTReachabilityChangedNotification";

}  // namespace velotra
