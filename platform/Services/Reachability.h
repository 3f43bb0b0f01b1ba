#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/RunLoop/Clock.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sockaddr;

namespace velotra::testing {
class ReachabilityTestAccess;
}  // namespace velotra::testing

namespace velotra::platform {

class Timer;
class ReachabilityHandle;

/// How a target can be reached: a set of the ReachabilityFlag bits.
using ReachabilityFlags = std::uint32_t;

namespace ReachabilityFlag {
inline constexpr ReachabilityFlags Reachable = 1u << 0;
inline constexpr ReachabilityFlags TransientConnection = 1u << 1;
inline constexpr ReachabilityFlags ConnectionRequired = 1u << 2;
inline constexpr ReachabilityFlags ConnectionOnTraffic = 1u << 3;
inline constexpr ReachabilityFlags InterventionRequired = 1u << 4;
inline constexpr ReachabilityFlags ConnectionOnDemand = 1u << 5;
inline constexpr ReachabilityFlags IsLocalAddress = 1u << 6;
inline constexpr ReachabilityFlags IsDirect = 1u << 7;
/// Reached over a cellular link.
inline constexpr ReachabilityFlags IsWWAN = 1u << 8;
}  // namespace ReachabilityFlag

/// The network-reachability service. It hands out handles for a host name or a
/// socket address; every handle reads the device's flags (no name lookup is
/// made for a host name). Installed through Services::reachability().
///
/// Linux default: Reachable when a non-loopback interface is up and running
/// with an IPv4 or IPv6 address; Reachable|IsWWAN when the only such
/// interfaces are cellular modems (names starting "ww"); nothing when none is up;
/// unreadable (nil) when the interface list cannot be read. While a handle is
/// scheduled, the flags are polled every pollInterval() on the main run loop
/// and a change is reported to every scheduled handle. Thread-safe. Always
/// held by a std::shared_ptr (its handles keep it alive).
class VELOTRAPLATFORM_EXPORT Reachability : public std::enable_shared_from_this<Reachability> {
public:
    Reachability() = default;
    virtual ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    /// A handle for `hostName`; null for an empty name or when handles are unavailable.
    std::shared_ptr<ReachabilityHandle> handleForHostName(const std::string& hostName);
    /// A handle for an IPv4 or IPv6 socket address of `length` bytes; null for a
    /// null, short or other-family address, or when handles are unavailable.
    std::shared_ptr<ReachabilityHandle> handleForAddress(const sockaddr* address, std::size_t length);

    /// The flags now; nil when they cannot be read.
    virtual std::optional<ReachabilityFlags> currentFlags() const;

    /// Reads the flags now and, when they differ from the last ones seen,
    /// reports them to every scheduled handle (each on the main run loop, default mode).
    void checkForChanges();

    /// How often the flags are polled while a handle is scheduled.
    static Clock::Duration pollInterval();

    /// The flags the system's interfaces give now (getifaddrs); nil when unreadable.
    static std::optional<ReachabilityFlags> systemFlags();

private:
    friend class ReachabilityHandle;
    friend class testing::ReachabilityTestAccess;
    void addScheduled(const std::shared_ptr<ReachabilityHandle>& handle);
    void removeScheduled(const ReachabilityHandle* handle);

    mutable std::mutex mutex_;
    bool overridden_ = false;                    // tests answer override_ instead of the system's flags
    std::optional<ReachabilityFlags> override_;
    bool handlesAvailable_ = true;
    std::vector<std::weak_ptr<ReachabilityHandle>> scheduled_;
    std::optional<ReachabilityFlags> last_;  // as last reported to the scheduled handles
    std::shared_ptr<Timer> pollTimer_;
};

/// One reachability target. Its change callback runs on the main run loop in
/// the default mode (it waits while the loop is tracking), only while the
/// handle is scheduled. Destroying the handle unschedules it. Thread-safe.
class VELOTRAPLATFORM_EXPORT ReachabilityHandle : public std::enable_shared_from_this<ReachabilityHandle> {
public:
    using Callback = std::function<void(ReachabilityFlags flags)>;

    ~ReachabilityHandle();
    ReachabilityHandle(const ReachabilityHandle&) = delete;
    ReachabilityHandle& operator=(const ReachabilityHandle&) = delete;

    /// The flags now; nil when they cannot be read.
    std::optional<ReachabilityFlags> flags() const;

    /// Sets (or, with an empty function, clears) the change callback.
    void setCallback(Callback callback);

    /// Starts reporting changes on the main run loop. True on success (also
    /// when already scheduled).
    bool scheduleOnMainRunLoop();
    /// Stops reporting changes; a change already on its way is dropped.
    void unschedule();
    bool isScheduled() const;

private:
    friend class Reachability;
    explicit ReachabilityHandle(std::shared_ptr<Reachability> service);
    void deliver(ReachabilityFlags flags);

    std::shared_ptr<Reachability> service_;
    mutable std::mutex mutex_;
    Callback callback_;
    bool scheduled_ = false;
};

}  // namespace velotra::platform
