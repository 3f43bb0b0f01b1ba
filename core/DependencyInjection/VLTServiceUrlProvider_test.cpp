#include <velotra/core/DependencyInjection/VLTServiceUrlProvider.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velotra {
namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(VLTServiceUrlProvider, EnvironmentOriginsGetTheFixedPaths) {
    ScopedEnv campaign("VELOTRA_CAMPAIGN_URL", "http://127.0.0.1:8080/");
    ScopedEnv v3("VELOTRA_CAMPAIGN_V3_URL", "http://127.0.0.1:8080");
    ScopedEnv auth("VELOTRA_AUTH_URL", "http://127.0.0.1:8081");
    ScopedEnv point("VELOTRA_POINT_URL", "http://127.0.0.1:8082");
    ScopedEnv inquiry("VELOTRA_INQUIRY_URL", "http://127.0.0.1:8083");
    VLTServiceUrlProvider provider(VLTServerConfig::productionConfig());
    EXPECT_EQ(provider.getCampaignServiceUrl(), "http://127.0.0.1:8080/api");
    EXPECT_EQ(provider.getV3CampaignServiceUrl(), "http://127.0.0.1:8080/api/v3");
    EXPECT_EQ(provider.getAuthServiceUrl(), "http://127.0.0.1:8081/v1");
    EXPECT_EQ(provider.getPointServiceUrl(), "http://127.0.0.1:8082/v1");
    EXPECT_EQ(provider.getInquiryServiceUrl(), "http://127.0.0.1:8083/offerwall/inquiry");
    EXPECT_EQ(provider.serviceOrigins().size(), 4u);
}

TEST(VLTServiceUrlProvider, EnvironmentIsReadOnceWhenCreated) {
    ScopedEnv auth("VELOTRA_AUTH_URL", "http://127.0.0.1:9001");
    VLTServiceUrlProvider provider(nullptr);
    ::setenv("VELOTRA_AUTH_URL", "http://127.0.0.1:9002", 1);
    EXPECT_EQ(provider.getAuthServiceUrl(), "http://127.0.0.1:9001/v1");
    EXPECT_TRUE(provider.isServiceUrl("http://127.0.0.1:9001/v1/x"));
    EXPECT_FALSE(provider.isServiceUrl("http://127.0.0.1:9002/v1/x"));
}

TEST(VLTServiceUrlProvider, StagingAndDevelopmentIgnoreTheEnvironment) {
    ScopedEnv auth("VELOTRA_AUTH_URL", "http://127.0.0.1:9001");
    VLTServiceUrlProvider staging(VLTServerConfig::stagingConfig());
    VLTServiceUrlProvider dev(VLTServerConfig::devConfig());
    VLTServiceUrlProvider five(std::make_shared<VLTServerConfig>(VLTServerEnvironment{5}));
    EXPECT_EQ(staging.getAuthServiceUrl(), "https://auth.staging.velotra.example/v1");
    EXPECT_EQ(dev.getAuthServiceUrl(), "https://auth.dev.velotra.example/v1");
    EXPECT_EQ(five.getAuthServiceUrl(), dev.getAuthServiceUrl());
}

TEST(VLTServiceUrlProvider, BadEnvironmentValueKeepsTheBuiltInOrigin) {
    ScopedEnv point("VELOTRA_POINT_URL", "ftp://elsewhere.example");
    VLTServiceUrlProvider provider(nullptr);
    EXPECT_EQ(provider.getPointServiceUrl(), std::string(VLTServiceUrlProvider(nullptr).getPointServiceUrl()));
    EXPECT_EQ(provider.getPointServiceUrl().rfind("https://", 0), 0u);
}

TEST(VLTServiceUrlProvider, ServiceUrlMatchesSchemeHostAndPort) {
    ScopedEnv campaign("VELOTRA_CAMPAIGN_V3_URL", "http://127.0.0.1:8080");
    VLTServiceUrlProvider provider(nullptr);
    struct Case {
        const char* url;
        bool service;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/api/v3/ads", true},
        {"HTTP://127.0.0.1:8080/other", true},
        {"http://127.0.0.1:8081/api/v3/ads", false},  // other port
        {"https://127.0.0.1:8080/api/v3/ads", false},  // other scheme
        {"http://127.0.0.2:8080/api/v3/ads", false},  // other host
        {"http://127.0.0.1:8080@evil.example/", false},
        {"not a url", false},
    };
    for (const auto& c : cases) EXPECT_EQ(provider.isServiceUrl(c.url), c.service) << c.url;
}

}  // namespace
}  // namespace velotra
