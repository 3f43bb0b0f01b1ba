/*
 * Points five service-address environment variables at one origin while the object lives; each old
 * value, or its absence, is saved first so the destructor can set it back or unset it.
 */
#include <velotra/testing/ServiceEnvironment.h>

#include <cstdlib>

namespace velotra::testing {

ServiceEnvironment::ServiceEnvironment(const std::string& origin) {
    for (const char* name : {"VELOTRA_CAMPAIGN_URL", "VELOTRA_CAMPAIGN_V3_URL", "VELOTRA_AUTH_URL",
                             "VELOTRA_POINT_URL", "VELOTRA_INQUIRY_URL"}) {
        const char* old = std::getenv(name);
        // An unset variable is saved as nullopt, so the destructor unsets it rather than setting
        // it to an empty value.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, origin.c_str(), 1);
    }
}

ServiceEnvironment::~ServiceEnvironment() {
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

}  // namespace velotra::testing
