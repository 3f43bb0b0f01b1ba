#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/RunLoop/Clock.h>

#include <velotra/platform/Services/AdvertisingIdentifiers.h>
#include <velotra/platform/Services/Bundles.h>
#include <velotra/platform/Services/Device.h>
#include <velotra/platform/Services/Reachability.h>
#include <velotra/platform/Services/Telephony.h>
#include <velotra/platform/Services/TrackingAuthorization.h>

#include <memory>

namespace velotra::testing {
class ServicesTestAccess;
}

namespace velotra::platform {

/// The bundle of facilities that stand in for the phone's services.
/// Each accessor installs the Linux default on first use; a host sets what
/// the machine cannot tell on the facility it answers (README, "Device facts
/// on Linux"), and tests replace a facility with a fake before the kit
/// touches it (testing::ServicesTestAccess). Thread-safe.
///
/// Facilities with a shared instance of their own (RunLoop::main(),
/// NotificationCenter::defaultCenter(), KeyValueStore::standard(),
/// Application::shared(), ...) are
/// reached through their classes; the ones here are those a test replaces.
class VELOTRAPLATFORM_EXPORT Services {
public:
    /// The kit's clock: the main run loop's (RunLoop::main().clock()), the
    /// system clock unless a test installed another.
    static std::shared_ptr<Clock> clock();

    /// Device, telephony, reachability, bundle and identifier facts, and
    /// tracking authorisation.
    static std::shared_ptr<Device> device();
    static std::shared_ptr<Telephony> telephony();
    static std::shared_ptr<Reachability> reachability();
    static std::shared_ptr<Bundles> bundles();
    static std::shared_ptr<AdvertisingIdentifiers> advertisingIdentifiers();
    static std::shared_ptr<TrackingAuthorization> trackingAuthorization();

private:
    friend class testing::ServicesTestAccess;
    // Not exported. setClock hands the main run loop `clock`; a null argument
    // puts the default back.
    VELOTRAPLATFORM_NO_EXPORT static void setClock(std::shared_ptr<Clock> clock);
    VELOTRAPLATFORM_NO_EXPORT static void setDevice(std::shared_ptr<Device> device);
    VELOTRAPLATFORM_NO_EXPORT static void setTelephony(std::shared_ptr<Telephony> telephony);
    VELOTRAPLATFORM_NO_EXPORT static void setReachability(std::shared_ptr<Reachability> reachability);
    VELOTRAPLATFORM_NO_EXPORT static void setBundles(std::shared_ptr<Bundles> bundles);
    VELOTRAPLATFORM_NO_EXPORT static void setAdvertisingIdentifiers(std::shared_ptr<AdvertisingIdentifiers> identifiers);
    VELOTRAPLATFORM_NO_EXPORT static void setTrackingAuthorization(std::shared_ptr<TrackingAuthorization> authorization);
};

}  // namespace velotra::platform
