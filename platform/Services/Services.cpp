#include <velotra/platform/Services/Services.h>
#include <velotra/platform/Services/FactsGeneration.h>

#include <velotra/platform/UI/Application.h>

#include <mutex>

namespace velotra::platform {
namespace {
std::mutex& servicesMutex() {
    static std::mutex m;
    return m;
}
// The slots live for the process (never destroyed at exit): a thread of the
// kit or a host's exit handler may still read a facility while the process ends.
std::shared_ptr<Clock>& clockSlot() {
    static auto* c = new std::shared_ptr<Clock>();
    return *c;
}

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
// The former value is released outside the lock: an application's windows and
// controllers may reach the services as they go.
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

std::shared_ptr<Application> Services::application() { return get<Application>(); }
void Services::setApplication(std::shared_ptr<Application> application) { put(std::move(application)); }

std::shared_ptr<Clock> Services::clock() {
    std::lock_guard lock(servicesMutex());
    auto& slot = clockSlot();
    if (!slot) slot = std::make_shared<SystemClock>();
    return slot;
}

void Services::setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(servicesMutex());
    clockSlot().swap(clock);
}

}  // namespace velotra::platform
