/*
 * Wraps one platform reachability handle in a shared object. The factories ask the platform
 * service for a handle and return null when it gives none. The status queries read the handle's
 * flags on every call and map them through networkStatusForFlags. The notifier gives the handle a
 * callback that posts a change notification carrying this object. The destructor unschedules the
 * handle before it is released.
 */
#include <velotra/core/Utils/VLTReachability.h>

#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/Services/Services.h>

#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>

namespace velotra {

namespace flag = platform::ReachabilityFlag;

VLTReachability::VLTReachability(std::shared_ptr<platform::ReachabilityHandle> handle)
    : handle_(std::move(handle)) {}

// Unscheduling first means the handle stops delivering changes before this object's fields go
// away.
VLTReachability::~VLTReachability() {
    stopNotifier();
}

std::shared_ptr<VLTReachability> VLTReachability::wrap(std::shared_ptr<platform::ReachabilityHandle> handle) {
    if (!handle) return nullptr;
    // Plain new rather than make_shared, because make_shared cannot reach the private constructor.
    return std::shared_ptr<VLTReachability>(new VLTReachability(std::move(handle)));
}

std::shared_ptr<VLTReachability> VLTReachability::reachabilityWithHostName(const std::string& hostName) {
    return wrap(platform::Services::reachability()->handleForHostName(hostName));
}

std::shared_ptr<VLTReachability> VLTReachability::reachabilityWithAddress(const sockaddr* address,
                                                                          std::size_t length) {
    return wrap(platform::Services::reachability()->handleForAddress(address, length));
}

std::shared_ptr<VLTReachability> VLTReachability::reachabilityForInternetConnection() {
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    return reachabilityWithAddress(reinterpret_cast<const sockaddr*>(&zero), sizeof zero);
}

VLTNetworkStatus VLTReachability::currentReachabilityStatus() const {
    auto flags = handle_->flags();
    // Unreadable flags count as not reachable rather than as an error.
    if (!flags) return VLTNotReachable;
    return networkStatusForFlags(*flags);
}

bool VLTReachability::connectionRequired() const {
    auto flags = handle_->flags();
    return flags && (*flags & flag::ConnectionRequired) != 0;
}

VLTNetworkStatus VLTReachability::networkStatusForFlags(platform::ReachabilityFlags flags) {
    // Each flag prints its letter when set and '-' when clear, so the line always has the same
    // width.
    auto mark = [flags](platform::ReachabilityFlags f, char c) { return (flags & f) ? c : '-'; };
    char line[96];
    std::snprintf(line, sizeof line, "Reachability Flag Status: %c%c %c%c%c%c%c%c%c %s",
                  mark(flag::IsWWAN, 'W'), mark(flag::Reachable, 'R'), mark(flag::TransientConnection, 't'),
                  mark(flag::ConnectionRequired, 'c'), mark(flag::ConnectionOnTraffic, 'C'),
                  mark(flag::InterventionRequired, 'i'), mark(flag::ConnectionOnDemand, 'D'),
                  mark(flag::IsLocalAddress, 'l'), mark(flag::IsDirect, 'd'), "networkStatusForFlags");
    VLTLogAlways(line);

    // Order matters: IsWWAN is tested before ConnectionRequired, so
    // Reachable|IsWWAN|ConnectionRequired is WWAN. Reachable|ConnectionRequired|ConnectionOnDemand
    // is Wi-Fi, but adding InterventionRequired falls through to not reachable.
    if (!(flags & flag::Reachable)) return VLTNotReachable;
    if (flags & flag::IsWWAN) return VLTReachableViaWWAN;
    if (!(flags & flag::ConnectionRequired)) return VLTReachableViaWiFi;
    if ((flags & (flag::ConnectionOnDemand | flag::ConnectionOnTraffic)) && !(flags & flag::InterventionRequired)) {
        return VLTReachableViaWiFi;
    }
    return VLTNotReachable;
}

bool VLTReachability::startNotifier() {
    // A weak pointer avoids a cycle (this owns the handle, the handle owns the callback). If the
    // object is not owned by a shared_ptr, weak_from_this is empty and the callback posts nothing.
    std::weak_ptr<VLTReachability> weak = weak_from_this();
    handle_->setCallback([weak](platform::ReachabilityFlags) {
        auto self = weak.lock();
        if (!self) return;
        platform::NotificationCenter::defaultCenter().post(kVLTReachabilityChangedNotification, self);
    });
    // Returns whatever scheduling on the main run loop reports, so false means no change will ever
    // be posted.
    return handle_->scheduleOnMainRunLoop();
}

void VLTReachability::stopNotifier() {
    handle_->unschedule();
}

}  // namespace velotra
