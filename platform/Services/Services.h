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

namespace velotra::platform {

/// The bundle of facilities that stand in for the phone's services.
/// Each accessor installs the Linux default on first use; tests install fakes
/// (through the setters) before the kit touches them. Thread-safe.
///
/// Facilities with a shared instance of their own (RunLoop::main(),
/// NotificationCenter::defaultCenter(), KeyValueStore::standard(),
/// Application::shared(), ...) are
/// reached through their classes; the ones here are those a test replaces.
class VELOTRAPLATFORM_EXPORT Services {
public:
    /// The kit's clock: the main run loop's (RunLoop::main().clock()), the
    /// system clock unless another was installed. setClock hands the loop
    /// `clock`; null puts the system clock back.
    static std::shared_ptr<Clock> clock();
    static void setClock(std::shared_ptr<Clock> clock);

    /// Device, telephony, reachability, bundle and identifier facts, and
    /// tracking authorisation. A null setter argument puts the default back.
    static std::shared_ptr<Device> device();
    static void setDevice(std::shared_ptr<Device> device);
    static std::shared_ptr<Telephony> telephony();
    static void setTelephony(std::shared_ptr<Telephony> telephony);
    static std::shared_ptr<Reachability> reachability();
    static void setReachability(std::shared_ptr<Reachability> reachability);
    static std::shared_ptr<Bundles> bundles();
    static void setBundles(std::shared_ptr<Bundles> bundles);
    static std::shared_ptr<AdvertisingIdentifiers> advertisingIdentifiers();
    static void setAdvertisingIdentifiers(std::shared_ptr<AdvertisingIdentifiers> identifiers);
    static std::shared_ptr<TrackingAuthorization> trackingAuthorization();
    static void setTrackingAuthorization(std::shared_ptr<TrackingAuthorization> authorization);
};

}  // namespace velotra::platform
