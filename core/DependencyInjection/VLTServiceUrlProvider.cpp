#include <velotra/core/DependencyInjection/VLTServiceUrlProvider.h>

#include <velotra/core/Network/VLTHttpClient.h>
#include <velotra/core/Utils/VLTLog.h>

#include <algorithm>
#include <cstdlib>

#ifndef VELOTRA_DEFAULT_CAMPAIGN_URL
#define VELOTRA_DEFAULT_CAMPAIGN_URL "https://campaign.velotra.example"
#endif
#ifndef VELOTRA_DEFAULT_CAMPAIGN_V3_URL
#define VELOTRA_DEFAULT_CAMPAIGN_V3_URL "https://campaign.velotra.example"
#endif
#ifndef VELOTRA_DEFAULT_AUTH_URL
#define VELOTRA_DEFAULT_AUTH_URL "https://auth.velotra.example"
#endif
#ifndef VELOTRA_DEFAULT_POINT_URL
#define VELOTRA_DEFAULT_POINT_URL "https://point.velotra.example"
#endif
#ifndef VELOTRA_DEFAULT_INQUIRY_URL
#define VELOTRA_DEFAULT_INQUIRY_URL "https://inquiry.velotra.example"
#endif

namespace velotra {
namespace {

struct Service {
    const char* variable;     // environment override of the production origin
    const char* production;   // build-time production origin
    const char* staging;
    const char* development;
    const char* path;
};

constexpr Service kCampaign{"VELOTRA_CAMPAIGN_URL", VELOTRA_DEFAULT_CAMPAIGN_URL,
                            "https://campaign.staging.velotra.example",
                            "https://campaign.dev.velotra.example", "/api"};
constexpr Service kCampaignV3{"VELOTRA_CAMPAIGN_V3_URL", VELOTRA_DEFAULT_CAMPAIGN_V3_URL,
                              "https://campaign.staging.velotra.example",
                              "https://campaign.dev.velotra.example", "/api/v3"};
constexpr Service kAuth{"VELOTRA_AUTH_URL", VELOTRA_DEFAULT_AUTH_URL, "https://auth.staging.velotra.example",
                        "https://auth.dev.velotra.example", "/v1"};
constexpr Service kPoint{"VELOTRA_POINT_URL", VELOTRA_DEFAULT_POINT_URL, "https://point.staging.velotra.example",
                         "https://point.dev.velotra.example", "/v1"};
constexpr Service kInquiry{"VELOTRA_INQUIRY_URL", VELOTRA_DEFAULT_INQUIRY_URL,
                           "https://inquiry.staging.velotra.example",
                           "https://inquiry.dev.velotra.example", "/offerwall/inquiry"};

std::string withoutTrailingSlashes(std::string origin) {
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    return origin;
}

std::string baseAddress(const Service& service, VLTServerEnvironment env) {
    std::string origin;
    if (env == VLTServerConfig::kProduction) {
        origin = service.production;
        if (const char* value = std::getenv(service.variable); value && *value) {
            if (http::originOf(value)) {
                origin = value;
            } else {
                VLTLog(std::string("Ignoring ") + service.variable + ": not an http or https address");
            }
        }
    } else if (env == VLTServerConfig::kStaging) {
        origin = service.staging;
    } else {
        origin = service.development;
    }
    // An address that already ends with the service's path is taken as it is
    // (older build settings named whole base addresses).
    origin = withoutTrailingSlashes(std::move(origin));
    std::string_view path(service.path);
    if (origin.size() >= path.size() && origin.compare(origin.size() - path.size(), path.size(), path) == 0)
        return origin;
    return origin + std::string(path);
}

}  // namespace

VLTServiceUrlProvider::VLTServiceUrlProvider(std::shared_ptr<VLTServerConfig> config)
    : config_(config ? std::move(config) : VLTServerConfig::productionConfig()) {
    const auto env = config_->env();
    campaign_ = baseAddress(kCampaign, env);
    campaignV3_ = baseAddress(kCampaignV3, env);
    auth_ = baseAddress(kAuth, env);
    point_ = baseAddress(kPoint, env);
    inquiry_ = baseAddress(kInquiry, env);
    for (const auto* address : {&campaign_, &campaignV3_, &auth_, &point_, &inquiry_}) {
        auto origin = http::originOf(*address);
        if (origin && std::find(origins_.begin(), origins_.end(), *origin) == origins_.end())
            origins_.push_back(*origin);
    }
}

bool VLTServiceUrlProvider::isServiceUrl(std::string_view url) const {
    auto origin = http::originOf(url);
    return origin && std::find(origins_.begin(), origins_.end(), *origin) != origins_.end();
}

std::string VLTServiceUrlProvider::getCampaignServiceUrl() const { return campaign_; }
std::string VLTServiceUrlProvider::getV3CampaignServiceUrl() const { return campaignV3_; }
std::string VLTServiceUrlProvider::getAuthServiceUrl() const { return auth_; }
std::string VLTServiceUrlProvider::getPointServiceUrl() const { return point_; }
std::string VLTServiceUrlProvider::getInquiryServiceUrl() const { return inquiry_; }

}  // namespace velotra
