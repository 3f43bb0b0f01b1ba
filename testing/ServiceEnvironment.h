#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velotra::testing {

/// Points every service address of the kit (VELOTRA_CAMPAIGN_URL,
/// VELOTRA_CAMPAIGN_V3_URL, VELOTRA_AUTH_URL, VELOTRA_POINT_URL,
/// VELOTRA_INQUIRY_URL) at `origin` while it lives, and puts the previous
/// values back afterwards. Make it before the kit's provider is first used.
class ServiceEnvironment {
public:
    explicit ServiceEnvironment(const std::string& origin);
    ~ServiceEnvironment();
    ServiceEnvironment(const ServiceEnvironment&) = delete;
    ServiceEnvironment& operator=(const ServiceEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace velotra::testing
