#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Services/Reachability.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct sockaddr;

namespace velotra {

/// How the network is reached.
enum VLTNetworkStatus : std::int64_t {
    VLTNotReachable = 0,
    /// Over Wi-Fi or any other link that is not cellular.
    VLTReachableViaWiFi = 1,
    /// Over a cellular (WWAN) link.
    VLTReachableViaWWAN = 2,
};

/// Whether the network is reached, and over which kind of link. Each object
/// holds one handle of the platform's reachability service and reads its
/// flags afresh on every call.
///
/// Nothing in the kit starts the notifier: the kit calls
/// reachabilityForInternetConnection() and currentReachabilityStatus() each
/// time it needs a status. A host may start it to hear of changes.
class VELOTRA_EXPORT VLTReachability : public std::enable_shared_from_this<VLTReachability> {
public:
    /// `reachabilityWithHostName:`: null when the platform gives no handle (empty name).
    static std::shared_ptr<VLTReachability> reachabilityWithHostName(const std::string& hostName);

    /// `reachabilityWithAddress:`: an IPv4 or IPv6 socket address of `length`
    /// bytes; null when the platform gives no handle.
    static std::shared_ptr<VLTReachability> reachabilityWithAddress(const sockaddr* address, std::size_t length);

    /// `reachabilityForInternetConnection`: the IPv4 zero address.
    static std::shared_ptr<VLTReachability> reachabilityForInternetConnection();

    /// `currentReachabilityStatus`: the status of the flags read now;
    /// VLTNotReachable when they cannot be read.
    VLTNetworkStatus currentReachabilityStatus() const;

    /// `connectionRequired`: true when the flags can be read and say a
    /// connection must be set up first.
    bool connectionRequired() const;

    /// `networkStatusForFlags:`: logs the flags (always, not through the
    /// logging gate) and maps them to a status.
    static VLTNetworkStatus networkStatusForFlags(platform::ReachabilityFlags flags);

    /// `startNotifier`: on every change of the flags, posts
    /// kVLTReachabilityChangedNotification with this object as the
    /// notification's object, on the main run loop (default mode). True when
    /// the notifier runs.
    bool startNotifier();

    void stopNotifier();

    /// Stops the notifier and releases the handle.
    ~VLTReachability();

    VLTReachability(const VLTReachability&) = delete;
    VLTReachability& operator=(const VLTReachability&) = delete;

private:
    explicit VLTReachability(std::shared_ptr<platform::ReachabilityHandle> handle);
    static std::shared_ptr<VLTReachability> wrap(std::shared_ptr<platform::ReachabilityHandle> handle);

    std::shared_ptr<platform::ReachabilityHandle> handle_;
};

}  // namespace velotra
