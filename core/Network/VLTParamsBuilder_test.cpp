/*
 * Checks the default request parameters against an installed test device whose facts are known.
 * The cases cover every key when configured, the keys left out when facts are missing or no app id
 * is set, merged values overriding the defaults, and facts re-read for each new builder. The last
 * test counts how often the system version is read, showing that the facts are cached across many
 * requests and refreshed when one changes.
 */
#include <velotra/core/Network/VLTParamsBuilder.h>
#include <velotra/core/Network/VLTRequestHeaders.h>
#include <velotra/platform/Services/Device.h>
#include <velotra/platform/Services/Services.h>

#include <velotra/core/Utils/VLTDeviceInfo.h>
#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <atomic>

using namespace velotra;

namespace {
// The complete default set for the installed device once the app is configured as "app-1", network
// type included.
Json expectedDefaults() {
    return Json{{"app_id", "app-1"},
                {"sdk_version", "30104"},
                {"carrier", "Telco"},
                {"mccMnc", "45005"},
                {"language", "en"},
                {"locale", "en_US"},
                {"timezone", "Asia/Seoul"},
                {"user_agent", VLTDeviceInfo::userAgent()},
                {"device_name", "iPhone14,5"},
                {"device_os", "17.2"},
                {"resolution", "1170x2532"},
                {"network_type", "wifi"}};
}
}  // namespace

TEST(VLTParamsBuilderTest, DefaultsCarryTheDeviceFactsAndTheAppId) {
    velotra::testing::installFakeDevice();
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
    EXPECT_EQ(VLTParamsBuilder::defaultParams()->build(), expectedDefaults());
}

TEST(VLTParamsBuilderTest, NilFactsLeaveTheirKeysOut) {
    auto fake = velotra::testing::installFakeDevice();
    fake.device->setLanguageCode(std::nullopt);
    // A carrier record with no name drops "carrier", yet "mccMnc" still comes out as "45005", from
    // "450" followed by "05".
    fake.telephony->setCarrier(platform::CarrierRecord{std::nullopt, "450", "05"});
    // No initializeWithConfig runs in this test, so there is no app_id either.
    auto params = VLTParamsBuilder::defaultParams()->build();  // no configuration yet: no app id

    auto expected = expectedDefaults();
    expected.erase("app_id");
    expected.erase("language");
    expected.erase("carrier");
    EXPECT_EQ(params, expected);
}

TEST(VLTParamsBuilderTest, MergedValuesWinAndFactsAreReadForEveryBuilder) {
    auto fake = velotra::testing::installFakeDevice();
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
    auto builder = VLTParamsBuilder::defaultParams();
    // "page" is the only key not among the defaults, which is why the final size is the default
    // count plus one.
    builder->merge(Json{{"app_id", "other"}, {"user_agent", "mine"}, {"page", 2}});
    builder->merge(Json::array({1, 2}));  // not a dictionary: nothing to add
    // An array and a null JSON value are both ignored by merge.
    builder->merge(Json());
    auto params = builder->build();
    EXPECT_EQ(params["app_id"], "other");
    EXPECT_EQ(params["user_agent"], "mine");
    EXPECT_EQ(params["page"], 2);
    EXPECT_EQ(params.size(), expectedDefaults().size() + 1);

    fake.device->setLocaleIdentifier("ko_KR");
    // Reachable over WWAN is reported as network_type "4G". The new builder also picks up the
    // changed locale while keeping the configured app id.
    velotra::testing::ReachabilityTestAccess::setFlags(*fake.reachability, platform::ReachabilityFlag::Reachable | platform::ReachabilityFlag::IsWWAN);
    auto fresh = VLTParamsBuilder::defaultParams()->build();
    EXPECT_EQ(fresh["locale"], "ko_KR");
    EXPECT_EQ(fresh["network_type"], "4G");
    EXPECT_EQ(fresh["app_id"], "app-1");
}

namespace {

// A device that counts how often its system version is read.
class CountingDevice : public velotra::platform::Device {
public:
    // Each read of the system version counts, even when it comes from several threads.
    std::string systemVersion() const override {
        ++reads;
        return Device::systemVersion();
    }
    mutable std::atomic<int> reads{0};
};

}  // namespace

TEST(VLTParamsBuilderFacts, DeviceFactsAreReadOnceForManyRequestsAndAgainWhenOneChanges) {
    auto device = std::make_shared<CountingDevice>();
    velotra::testing::ServicesTestAccess::setDevice(device);
    device->setSystemVersion("17.2");
    device->setTimeZoneName("Asia/Seoul");
    // Twenty rounds of building params and default headers. The timezone must match in both every
    // time, while the system version may be read at most twice in total.
    for (int i = 0; i < 20; ++i) {
        auto params = velotra::VLTParamsBuilder::defaultParams()->build();
        auto headers = velotra::VLTRequestHeaders::defaultHeaders("https://other.example/x");
        ASSERT_EQ(params["timezone"], "Asia/Seoul");
        ASSERT_EQ(velotra::http::headerValue(headers, "Time-Zone"), "Asia/Seoul");
    }
    EXPECT_LE(device->reads.load(), 2);  // once for the version, once inside the user agent

    // Setting a fact makes the very next builder and header set report the new timezone.
    device->setTimeZoneName("Europe/Berlin");  // a fact set: read again at once
    EXPECT_EQ(velotra::VLTParamsBuilder::defaultParams()->build()["timezone"], "Europe/Berlin");
    EXPECT_EQ(velotra::http::headerValue(velotra::VLTRequestHeaders::defaultHeaders("https://other.example/x"),
                                         "Time-Zone"),
              "Europe/Berlin");
}
