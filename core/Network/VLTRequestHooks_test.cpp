/*
 * Checks the two request hooks from the outside. The app id follows the facade's configuration
 * into the default headers and parameters, and reads as none with no configuration or with a
 * source that throws. A URL counts as a service URL only when it is http(s) and its normalised
 * origin passes the installed check. Both tests also pin that an empty or throwing hook behaves as
 * none.
 */
#include <velotra/core/Network/VLTRequestHooks.h>

#include <velotra/core/Network/VLTRequestHeaders.h>
#include <velotra/core/Network/VLTParamsBuilder.h>
#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velotra {
namespace {

std::optional<std::string> headerValue(const VLTHttpHeaders& headers, const std::string& name) {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return std::nullopt;
}

TEST(VLTRequestHooks, AppIdFollowsTheFacadesConfigurationAndEmptyHooksMeanNone) {
    // With no configuration yet, there is no app id, so neither the header nor the app_id
    // parameter is added.
    EXPECT_FALSE(VLTCurrentAppId());
    EXPECT_FALSE(headerValue(VLTRequestHeaders::defaultHeaders(), "Mivo-App-ID"));
    EXPECT_FALSE(VLTParamsBuilder::defaultParams()->build().contains("app_id"));

    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
    EXPECT_EQ(headerValue(VLTRequestHeaders::defaultHeaders(), "Mivo-App-ID"), "app-1");
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-2"));
    EXPECT_EQ(VLTParamsBuilder::defaultParams()->build()["app_id"], "app-2");
    // A null configuration clears the id again.
    Velotra::initializeWithConfig(nullptr);
    EXPECT_FALSE(VLTCurrentAppId());

    // An exception from the source is read as no app id and does not reach the caller.
    VLTSetAppIdSource([]() -> std::optional<std::string> { throw std::runtime_error("broken"); });
    EXPECT_FALSE(VLTCurrentAppId());
}

TEST(VLTRequestHooks, ServiceUrlNeedsAnHttpUrlOnAnOriginTheCheckAccepts) {
    EXPECT_FALSE(VLTIsServiceUrl("https://api.example/x"));  // no check installed

    // The check compares whole normalised origins. An upper-case scheme or an explicit default
    // port still normalises to this origin. Plain http, another port, another scheme or no URL at
    // all does not. A name before "@" is user info, so the host is the name after it.
    VLTSetServiceOriginCheck([](const std::string& origin) { return origin == "https://api.example:443"; });
    struct Case {
        const char* url;
        bool service;
    };
    const Case cases[] = {
        {"https://api.example/x", true},
        {"HTTPS://api.example:443/", true},
        {"http://api.example/x", false},
        {"https://api.example:8443/x", false},
        {"https://api.example@evil.example/", false},
        {"ftp://api.example/", false},
        {"not a url", false},
    };
    for (const auto& c : cases) EXPECT_EQ(VLTIsServiceUrl(c.url), c.service) << c.url;

    // A check that throws and a removed check both answer false.
    VLTSetServiceOriginCheck([](const std::string&) -> bool { throw std::runtime_error("broken"); });
    EXPECT_FALSE(VLTIsServiceUrl("https://api.example/x"));
    VLTSetServiceOriginCheck(nullptr);
    EXPECT_FALSE(VLTIsServiceUrl("https://api.example/x"));
}

}  // namespace
}  // namespace velotra
