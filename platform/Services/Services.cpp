#include <velotra/platform/Services/Services.h>
#include <velotra/platform/Services/FactsGeneration.h>

#include <velotra/platform/RunLoop/RunLoop.h>

#include <mutex>

namespace velotra::platform {
namespace {
std::mutex& servicesMutex() {
    static std::mutex m;
    return m;
}
// The slots live for the process (never destroyed at exit): a thread of the
// kit or a host's exit handler may still read a facility while the process ends.
// One slot per facility: created with its Linux default on first use.
template <class T>
std::shared_ptr<T>& slot() {
    static auto* s = new std::shared_ptr<T>();
    return *s;
}
template <class T>
std::shared_ptr<T> get() {
    std::lock_guard lock(servicesMutex());
    auto& s = slot<T>();
    if (!s) s = std::make_shared<T>();  // nothing was read from it before: no change
    return s;
}
// The former value is released outside the lock: it may reach the services as it goes.
template <class T>
void put(std::shared_ptr<T> value) {
    std::lock_guard lock(servicesMutex());
    slot<T>().swap(value);
    facts::changed();
}
}  // namespace

std::shared_ptr<Device> Services::device() { return get<Device>(); }
void Services::setDevice(std::shared_ptr<Device> device) { put(std::move(device)); }
std::shared_ptr<Telephony> Services::telephony() { return get<Telephony>(); }
void Services::setTelephony(std::shared_ptr<Telephony> telephony) { put(std::move(telephony)); }
std::shared_ptr<Reachability> Services::reachability() { return get<Reachability>(); }
void Services::setReachability(std::shared_ptr<Reachability> reachability) { put(std::move(reachability)); }
std::shared_ptr<Bundles> Services::bundles() { return get<Bundles>(); }
void Services::setBundles(std::shared_ptr<Bundles> bundles) { put(std::move(bundles)); }
std::shared_ptr<AdvertisingIdentifiers> Services::advertisingIdentifiers() { return get<AdvertisingIdentifiers>(); }
void Services::setAdvertisingIdentifiers(std::shared_ptr<AdvertisingIdentifiers> identifiers) {
    put(std::move(identifiers));
}
std::shared_ptr<TrackingAuthorization> Services::trackingAuthorization() { return get<TrackingAuthorization>(); }
void Services::setTrackingAuthorization(std::shared_ptr<TrackingAuthorization> authorization) {
    put(std::move(authorization));
}

// The clock is the main run loop's: the loop is handed it, and the kit reads
// the same one.
std::shared_ptr<Clock> Services::clock() { return RunLoop::main().clock(); }

void Services::setClock(std::shared_ptr<Clock> clock) {
    RunLoop::main().setClock(clock ? std::move(clock) : std::make_shared<SystemClock>());
}

}  // namespace velotra::platform
