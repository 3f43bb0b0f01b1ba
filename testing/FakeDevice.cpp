/*
 * Builds a fixed set of device, telephony, reachability and bundle objects and installs them into
 * the platform services through the test access hooks. Each object is filled in before it is
 * installed. The services get the same shared objects that are returned, so a test that edits a
 * returned object changes what the services report. A later call installs new objects, and those
 * replace the earlier ones in the services.
 */
#include <velotra/testing/FakeDevice.h>

#include <velotra/platform/Services/Services.h>
#include <velotra/testing/TestAccess.h>

namespace velotra::testing {

FakeDevice installFakeDevice() {
    FakeDevice f;
    f.device = std::make_shared<platform::Device>();
    f.device->setModelIdentifier("iPhone14,5");
    f.device->setSystemVersion("17.2");
    f.device->setMainScreen(platform::ScreenFacts{390, 844, 3.0});
    f.device->setLocaleIdentifier("en_US");
    f.device->setLanguageCode("en");
    f.device->setPreferredLanguages(std::vector<std::string>{"en-US"});
    f.device->setTimeZoneName("Asia/Seoul");

    f.telephony = std::make_shared<platform::Telephony>();
    f.telephony->setCarrier(platform::CarrierRecord{"Telco", "450", "05"});
    f.telephony->setCurrentRadioAccessTechnology(platform::RadioAccessTechnology::LTE);

    f.reachability = std::make_shared<platform::Reachability>();
    // Reachability flags are set through the test access hook; this call passes only the Reachable
    // flag.
    velotra::testing::ReachabilityTestAccess::setFlags(*f.reachability, platform::ReachabilityFlag::Reachable);

    f.bundles = std::make_shared<platform::Bundles>();
    platform::BundleInfo host;
    host.name = "Host";
    host.identifier = "com.example.host";
    host.shortVersionString = "2.3.1";
    host.bundleVersion = "231";
    // The host app facts become the main bundle that the services report.
    f.bundles->setMainBundle(host);

    ServicesTestAccess::setDevice(f.device);
    ServicesTestAccess::setTelephony(f.telephony);
    ServicesTestAccess::setReachability(f.reachability);
    ServicesTestAccess::setBundles(f.bundles);
    return f;
}

}  // namespace velotra::testing
