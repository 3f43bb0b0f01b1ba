/*
 * Checks VLTDeviceInfo's readers against a fake device installed by the testing helpers. The tests
 * cover the network type from reachability flags and radio technology, how the user agent is put
 * together, pixel resolution, the carrier and MCC/MNC fallbacks, the model fallback on a throwing
 * device, and the dictionary for web pages. Each test installs the fake afresh, changes facts
 * through its setters and compares the readers' strings with fixed expectations. The fake's
 * defaults show up in those expectations: model iPhone14,5, system 17.2, host com.example.host
 * 2.3.1 build 231, carrier Telco with codes 450 and 05, and time zone Asia/Seoul.
 */
#include <velotra/core/Utils/VLTDeviceInfo.h>

#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Utils/VLTCoreBundle.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace velotra;
using platform::RadioAccessTechnology;
namespace flag = platform::ReachabilityFlag;

TEST(VLTDeviceInfoTest, NetworkTypeFollowsStatusThenRadioTechnology) {
    auto fake = velotra::testing::installFakeDevice();
    // Cellular flags: with these, the radio technology alone decides the answer.
    const auto wwan = flag::Reachable | flag::IsWWAN;
    struct Case {
        std::optional<platform::ReachabilityFlags> flags;
        std::optional<RadioAccessTechnology> radio;
        const char* expected;
    };
    // The first four rows never reach the radio technology. Reachable alone means "wifi" even with
    // LTE set, while zero flags, unreadable flags or a required connection give "unknown".
    const Case cases[] = {
        {flag::Reachable, RadioAccessTechnology::LTE, "wifi"},
        {0, RadioAccessTechnology::LTE, "unknown"},
        {std::nullopt, std::nullopt, "unknown"},  // flags cannot be read
        {flag::Reachable | flag::ConnectionRequired, RadioAccessTechnology::LTE, "unknown"},
        {wwan, RadioAccessTechnology::GPRS, "2G"},
        {wwan, RadioAccessTechnology::Edge, "2G"},
        {wwan, RadioAccessTechnology::CDMA1x, "2G"},
        {wwan, RadioAccessTechnology::WCDMA, "3G"},
        {wwan, RadioAccessTechnology::HSDPA, "3G"},
        {wwan, RadioAccessTechnology::HSUPA, "3G"},
        {wwan, RadioAccessTechnology::CDMAEVDORev0, "3G"},
        {wwan, RadioAccessTechnology::CDMAEVDORevA, "3G"},
        {wwan, RadioAccessTechnology::CDMAEVDORevB, "3G"},
        {wwan, RadioAccessTechnology::EHRPD, "3G"},
        {wwan, RadioAccessTechnology::LTE, "4G"},
        {wwan, RadioAccessTechnology::NR, "wwan"},
        {wwan, RadioAccessTechnology::NRNonStandalone, "wwan"},
        {wwan, std::nullopt, "wwan"},
    };
    for (const auto& c : cases) {
        // In the trace, 999 marks unreadable flags and -1 marks an absent radio technology.
        SCOPED_TRACE(::testing::Message() << "flags " << c.flags.value_or(999) << " radio "
                                          << (c.radio ? static_cast<int>(*c.radio) : -1));
        velotra::testing::ReachabilityTestAccess::setFlags(*fake.reachability, c.flags);
        fake.telephony->setCurrentRadioAccessTechnology(c.radio);
        EXPECT_EQ(VLTDeviceInfo::networkType(), c.expected);
    }

    // The flags set next would mean "wifi", yet with handles unavailable the expected answer
    // follows readNetworkType's not-reachable branch.
    velotra::testing::ReachabilityTestAccess::setHandlesAvailable(*fake.reachability, false);  // no handle: no status
    velotra::testing::ReachabilityTestAccess::setFlags(*fake.reachability, flag::Reachable);
    EXPECT_EQ(VLTDeviceInfo::networkType(), "unknown");
}

TEST(VLTDeviceInfoTest, UserAgentJoinsKitAppAndDevice) {
    auto fake = velotra::testing::installFakeDevice();
    // Nothing else is registered, so the kit part comes from the built-in record, with the version
    // text used as both version and build.
    std::string kit = std::string("Velotra/") + VelotraVersionString + " (" + VelotraVersionString + ")";
    EXPECT_EQ(VLTDeviceInfo::userAgent(), kit + " com.example.host/2.3.1 (231) iPhone14,5/17.2");

    platform::BundleInfo own = VLTCoreBundle::builtIn();
    own.shortVersionString = "9.8";
    own.bundleVersion = "98";
    // The record carries the kit identifier, so info() now returns it. The system version changes
    // as well, to show that the OS is read on every call.
    fake.bundles->registerBundle(own);
    fake.device->setSystemVersion("18.0");
    EXPECT_EQ(VLTDeviceInfo::userAgent(), "Velotra/9.8 (98) com.example.host/2.3.1 (231) iPhone14,5/18.0");
}

TEST(VLTDeviceInfoTest, ScreenResolutionIsPixelsTruncatedTowardZero) {
    auto fake = velotra::testing::installFakeDevice();
    struct Case {
        double width, height, scale;
        const char* expected;
    };
    // In the last row, 1e12 points exceed int's range and clamp to 2147483647, and NaN height
    // becomes 0.
    const Case cases[] = {
        {375, 667, 2.0, "750x1334"},
        {390, 844, 3.0, "1170x2532"},
        {414.5, 896.7, 3.0, "1243x2690"},  // 1243.5 and 2690.1
        {320.99, 480.99, 1.0, "320x480"},  // never rounded up
        {1e12, NAN, 1.0, "2147483647x0"},  // out of range is clamped, not undefined
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        fake.device->setMainScreen(platform::ScreenFacts{c.width, c.height, c.scale});
        EXPECT_EQ(VLTDeviceInfo::screenResolution(), c.expected);
    }
}

TEST(VLTDeviceInfoTest, CarrierAndMccMncFallBackToUnknown) {
    auto fake = velotra::testing::installFakeDevice();
    using R = platform::CarrierRecord;
    struct Case {
        const char* name;
        std::optional<R> record;
        std::optional<std::string> carrier;
        std::string mccMnc;
    };
    // The rows separate the two fallbacks: a missing record gives "unknown" for both readers, a
    // nameless record gives a nullopt carrier, and either missing code gives "unknown" for MCC/MNC
    // only.
    const Case cases[] = {
        {"no SIM", std::nullopt, "unknown", "unknown"},
        {"full record", R{"Telco", "450", "05"}, "Telco", "45005"},
        {"no name", R{std::nullopt, "450", "05"}, std::nullopt, "45005"},
        {"country code only", R{"Telco", "450", std::nullopt}, "Telco", "unknown"},
        {"network code only", R{"Telco", std::nullopt, "05"}, "Telco", "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.telephony->setCarrier(c.record);
        EXPECT_EQ(VLTDeviceInfo::carrier(), c.carrier);
        EXPECT_EQ(VLTDeviceInfo::mccMnc(), c.mccMnc);
    }
}

namespace {
// Only modelIdentifier is overridden, and it throws so that the catch in
// VLTDeviceInfo::modelIdentifier is exercised.
class BrokenDevice : public platform::Device {
public:
    std::string modelIdentifier() const override { throw std::runtime_error("no uname"); }
};
}  // namespace

TEST(VLTDeviceInfoTest, ModelIdentifierFallsBackToUnknownWhenReadingFails) {
    velotra::testing::installFakeDevice();
    // The fake is installed first and only the device is replaced afterwards, so telephony and
    // bundles stay fake.
    velotra::testing::ServicesTestAccess::setDevice(std::make_shared<BrokenDevice>());
    EXPECT_EQ(VLTDeviceInfo::modelIdentifier(), "unknown");
    // The fallback also reaches the model field of the user agent, before the OS version.
    EXPECT_NE(VLTDeviceInfo::userAgent().find(" unknown/"), std::string::npos);
}

TEST(VLTDeviceInfoTest, DictionaryForWebPagesLeavesANilCarrierOut) {
    auto fake = velotra::testing::installFakeDevice();
    // With the fake's defaults all six keys are present.
    EXPECT_EQ(VLTDeviceInfo::toDictionary(), (Json{{"device_name", "iPhone14,5"},
                                                   {"resolution", "1170x2532"},
                                                   {"os_version", "17.2"},
                                                   {"mcc_mnc", "45005"},
                                                   {"carrier", "Telco"},
                                                   {"timezone", "Asia/Seoul"}}));
    fake.telephony->setCarrier(platform::CarrierRecord{std::nullopt, "450", "05"});
    auto d = VLTDeviceInfo::toDictionary();
    EXPECT_FALSE(d.contains("carrier"));
    // The nameless carrier removes exactly one of the six keys.
    EXPECT_EQ(d.size(), 5u);
}
