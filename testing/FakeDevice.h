#pragma once

#include <velotra/platform/Services/Bundles.h>
#include <velotra/platform/Services/Device.h>
#include <velotra/platform/Services/Reachability.h>
#include <velotra/platform/Services/Telephony.h>

#include <memory>

namespace velotra::testing {

/// Fixed device facts installed into the platform services, so that device
/// information, default parameters and headers are known to a test:
/// model "iPhone14,5", system version "17.2", screen 390 x 844 at 3.0,
/// locale "en_US", language "en", time zone "Asia/Seoul", carrier "Telco"
/// (450/05) on LTE, reachable over Wi-Fi, host app "com.example.host" 2.3.1 (231).
/// Change any of them through the returned objects.
struct FakeDevice {
    std::shared_ptr<platform::Device> device;
    std::shared_ptr<platform::Telephony> telephony;
    std::shared_ptr<platform::Reachability> reachability;
    std::shared_ptr<platform::Bundles> bundles;
};

FakeDevice installFakeDevice();

}  // namespace velotra::testing
