#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/DependencyInjection/VLTServerConfig.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velotra {

/// Turns a VLTServerConfig into the base addresses of the kit's servers: the
/// service's server origin followed by its fixed path ("/api", "/api/v3",
/// "/v1", "/v1", "/offerwall/inquiry").
///
/// Production origins are fixed at build time and overridden by the
/// environment variables VELOTRA_CAMPAIGN_URL, VELOTRA_CAMPAIGN_V3_URL,
/// VELOTRA_AUTH_URL, VELOTRA_POINT_URL and VELOTRA_INQUIRY_URL, read once, when
/// the provider is created (an empty or non-http(s) value is ignored with a log
/// line). Staging and development origins are build-time values only.
class VELOTRA_EXPORT VLTServiceUrlProvider {
public:
    /// `initWithServerConfig:`; a null configuration means production.
    explicit VLTServiceUrlProvider(std::shared_ptr<VLTServerConfig> config);

    std::string getCampaignServiceUrl() const;
    std::string getV3CampaignServiceUrl() const;
    std::string getAuthServiceUrl() const;
    std::string getPointServiceUrl() const;
    std::string getInquiryServiceUrl() const;

    const std::shared_ptr<VLTServerConfig>& serverConfig() const { return config_; }

    /// Normalised origins ("scheme://host:port", as http::originOf gives them)
    /// of this provider's five addresses, without repeats.
    const std::vector<std::string>& serviceOrigins() const { return origins_; }

    /// Whether `url` is an http(s) URL on one of serviceOrigins(): the kit's
    /// credentials go only there.
    bool isServiceUrl(std::string_view url) const;

private:
    std::shared_ptr<VLTServerConfig> config_;
    std::string campaign_;
    std::string campaignV3_;
    std::string auth_;
    std::string point_;
    std::string inquiry_;
    std::vector<std::string> origins_;
};

}  // namespace velotra
