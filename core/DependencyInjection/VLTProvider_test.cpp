#include <velotra/core/DependencyInjection/VLTProvider.h>

#include <velotra/core/Ad/Reward/VLTRewardRequest.h>
#include <velotra/core/Auth/VLTAuthRequest.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Network/VLTAuthTokenSource.h>
#include <velotra/core/Network/VLTRequestHeaders.h>
#include <velotra/core/Velotra.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

TEST(VLTProviderTest, SharedObjectsStayAndFactoriesMakeNewOnes) {
    auto provider = VelotraInternal::sharedInstance()->provider();
    EXPECT_EQ(VelotraInternal::sharedInstance()->provider(), provider);
    EXPECT_EQ(provider->authManager(), provider->authManager());
    EXPECT_EQ(VelotraInternal::sharedInstance()->authManager(), provider->authManager());
    EXPECT_EQ(provider->authProvider(), provider->authProvider());
    EXPECT_EQ(provider->pointProvider(), provider->pointProvider());
    EXPECT_EQ(provider->pointProvider()->getPointUseCase(), provider->pointProvider()->getPointUseCase());
    EXPECT_EQ(provider->authManager()->authUseCase(), provider->authProvider()->getAuthUseCase());

    auto a = provider->authRequest();
    auto b = provider->authRequest();
    EXPECT_NE(a, b);
    auto ra = std::dynamic_pointer_cast<VLTAuthRequest>(a);
    auto rb = std::dynamic_pointer_cast<VLTAuthRequest>(b);
    ASSERT_TRUE(ra && rb);
    EXPECT_NE(ra->request(), rb->request());
    EXPECT_EQ(ra->request()->baseUrl(), provider->serviceUrlProvider()->getV3CampaignServiceUrl());
    EXPECT_NE(provider->unitUseCase(), provider->unitUseCase());
}

TEST(VLTProviderTest, SharedStoreIsChosenOnceWhenTheProviderIsMade) {
    // Made before the host named an app group: the standard store, for good.
    auto early = VelotraInternal::sharedInstance()->provider();
    auto config = std::make_shared<VLTConfig>("app-1");
    config->setAppGroupId("group.example.provider");
    Velotra::initializeWithConfig(config);
    EXPECT_EQ(VelotraInternal::sharedInstance()->provider()->userDefaults(), platform::KeyValueStore::standard());
    EXPECT_EQ(VelotraInternal::sharedInstance()->provider(), early);

    // Made after: the app group's suite.
    VLTProvider late(config->appGroupId(), VelotraInternal::hostFacts());
    EXPECT_EQ(late.userDefaults(), platform::KeyValueStore::suite("group.example.provider"));
}

TEST(VLTProviderTest, ServerConfigRebuildsTheServicesButKeepsTheStore) {
    auto provider = std::make_shared<VLTProvider>(std::nullopt, VelotraInternal::hostFacts());
    auto store = provider->userDefaults();
    auto manager = provider->authManager();
    manager->setUserProfile(std::make_shared<VLTUserProfile>("user-1"));
    auto point = provider->pointProvider();

    provider->setServerConfig(std::make_shared<VLTServerConfig>(VLTServerEnvironment{5}));

    EXPECT_EQ(provider->userDefaults(), store);
    EXPECT_NE(provider->authManager(), manager);
    EXPECT_EQ(provider->authManager()->userProfile(), nullptr);
    EXPECT_NE(provider->pointProvider(), point);
    EXPECT_EQ(provider->serviceUrlProvider()->serverConfig()->env(), VLTServerEnvironment{5});
    EXPECT_EQ(provider->serviceUrlProvider()->getAuthServiceUrl(),
              VLTServiceUrlProvider(VLTServerConfig::devConfig()).getAuthServiceUrl());
}

TEST(VLTProviderTest, RewardAndEventObjects) {
    auto provider = std::make_shared<VLTProvider>(std::nullopt, VelotraInternal::hostFacts());
    // The event provider is one object for the provider's life, on a request without base URL.
    auto events = provider->eventProvider();
    ASSERT_TRUE(events);
    EXPECT_EQ(events->requestEventTrackingUseCase()->request(), events->checkRewardStatusUseCase()->request());
    EXPECT_FALSE(events->requestEventTrackingUseCase()->request()->baseUrl());
    provider->setServerConfig(VLTServerConfig::stagingConfig());
    EXPECT_EQ(provider->eventProvider(), events);

    // Factories: a new object on a new request each time.
    auto a = std::dynamic_pointer_cast<VLTRewardRequest>(provider->rewardRequest());
    auto b = std::dynamic_pointer_cast<VLTRewardRequest>(provider->rewardRequest());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->request(), b->request());
    EXPECT_EQ(a->request()->baseUrl(), provider->serviceUrlProvider()->getCampaignServiceUrl());
    EXPECT_FALSE(a->request()->ignoreDefaultParams());
    auto checkA = provider->checkStatusUseCase();
    auto checkB = provider->checkStatusUseCase();
    EXPECT_NE(checkA->request(), checkB->request());
    EXPECT_FALSE(checkA->request()->baseUrl());
    EXPECT_NE(provider->storeKitUseCase(), provider->storeKitUseCase());
    EXPECT_NE(provider->getCpsCategoriesUseCase(), provider->getCpsCategoriesUseCase());
}

bool carriesToken(const std::string& url) {
    for (const auto& [name, value] : VLTRequestHeaders::defaultHeaders(url))
        if (name == "Authorization") return value == "Bearer token-1";
    return false;
}

TEST(VLTProviderTest, TokenGoesToTheServiceAddressesInUseAfterASwitch) {
    auto provider = VelotraInternal::sharedInstance()->provider();
    VLTSetAuthTokenSource([] { return std::optional<std::string>("token-1"); });
    auto callsOf = [](const VLTServiceUrlProvider& urls) {
        return std::vector<std::string>{urls.getAuthServiceUrl() + "/login", urls.getPointServiceUrl() + "/points",
                                        urls.getCampaignServiceUrl() + "/rewards",
                                        urls.getV3CampaignServiceUrl() + "/ads"};
    };
    const auto production = callsOf(*provider->serviceUrlProvider());
    for (const auto& config : {VLTServerConfig::stagingConfig(), VLTServerConfig::devConfig()}) {
        SCOPED_TRACE(static_cast<int>(config->env()));
        const auto switched = callsOf(VLTServiceUrlProvider(config));
        for (const auto& url : switched) EXPECT_FALSE(carriesToken(url)) << url;

        provider->setServerConfig(config);
        for (const auto& url : switched) EXPECT_TRUE(carriesToken(url)) << url;
        for (const auto& url : production) EXPECT_FALSE(carriesToken(url)) << url;

        provider->setServerConfig(VLTServerConfig::productionConfig());
        for (const auto& url : production) EXPECT_TRUE(carriesToken(url)) << url;
    }
    // Server-given addresses never carry it.
    EXPECT_FALSE(carriesToken("https://tracker.example/t"));
}

}  // namespace
}  // namespace velotra
