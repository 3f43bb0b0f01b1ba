#include <velotra/Lib/Ad/DI/KestradProvider.h>

#include <gtest/gtest.h>

using namespace velotra;

namespace {

// A service that answers each call with the next scripted outcome.
struct ScriptedService : KestradServiceApi {
    int calls = 0;
    std::vector<platform::Signal<Json>> outcomes;
    platform::Signal<Json> getCpsCategories() override { return outcomes.at(calls++); }
};

}  // namespace

TEST(KestradProviderTest, EachExecuteAsksTheServiceOnceAndHandsItsOutcomeOn) {
    auto service = std::make_shared<ScriptedService>();
    const Json odd = {{"not", "a list"}};  // handed on as it is: the feed checks it
    service->outcomes = {platform::Signal<Json>::just(Json::array({"fashion", "beauty"})),
                         platform::Signal<Json>::just(odd),
                         platform::Signal<Json>::failure(platform::Error("NSURLErrorDomain", -1004, "refused"))};
    KestradProvider provider(service);

    auto first = provider.getCpsCategoriesUseCase();
    auto second = provider.getCpsCategoriesUseCase();
    EXPECT_NE(first, second);  // a new chain per call, on the same service

    EXPECT_EQ(first->execute().value(), Json::array({"fashion", "beauty"}));
    EXPECT_EQ(first->execute().value(), odd);
    auto failed = second->execute();
    ASSERT_TRUE(failed.error());
    EXPECT_EQ(failed.error()->code, -1004);
    EXPECT_EQ(service->calls, 3);
}

TEST(KestradProviderTest, AMissingLinkFailsInsteadOfCrashing) {
    auto useCase = KestradProvider(nullptr).getCpsCategoriesUseCase();
    auto signal = useCase->execute();
    ASSERT_TRUE(signal.error());
    EXPECT_EQ(signal.error()->domain, "MivoCpsCategoryNetworkDataSource");
}
