/*
 * Answers reachability flags for handles, either from a value set by hand or from a scan of the
 * system's network interfaces. While at least one handle is scheduled, a repeating Common-mode
 * timer on the main run loop calls checkForChanges() every pollInterval(). A change from the last
 * value is posted to each live scheduled handle as a zero-delay Default-mode timer, so callbacks
 * never run inside the call that found the change. The service's mutex_ guards the override,
 * last_, scheduled_ and pollTimer_, and each handle guards its own scheduled_ flag and callback.
 */
#include "platform/Reachability.h"

#include "platform/RunLoop.h"

#include <algorithm>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace velotra::platform {

Reachability::~Reachability() {
    if (pollTimer_) pollTimer_->invalidate();
}

// The name is neither resolved nor checked: any non-empty name yields a handle while handles are
// available.
std::shared_ptr<ReachabilityHandle> Reachability::handleForHostName(const std::string& hostName) {
    if (hostName.empty()) return nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!handlesAvailable_) return nullptr;
    }
    return std::shared_ptr<ReachabilityHandle>(new ReachabilityHandle(shared_from_this()));
}

std::shared_ptr<ReachabilityHandle> Reachability::handleForAddress(const sockaddr* address, std::size_t length) {
    // The length is checked before the family is copied out, so the read stays inside the caller's
    // buffer. An AF_INET address given with length 8 fails the sockaddr_in size check, and
    // families other than IPv4 and IPv6 get no handle.
    if (!address || length < sizeof(sa_family_t)) return nullptr;
    sa_family_t family = 0;
    std::memcpy(&family, address, sizeof family);
    if (family == AF_INET) {
        if (length < sizeof(sockaddr_in)) return nullptr;
    } else if (family == AF_INET6) {
        if (length < sizeof(sockaddr_in6)) return nullptr;
    } else {
        return nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        if (!handlesAvailable_) return nullptr;
    }
    return std::shared_ptr<ReachabilityHandle>(new ReachabilityHandle(shared_from_this()));
}

std::optional<ReachabilityFlags> Reachability::currentFlags() const {
    {
        std::lock_guard lock(mutex_);
        // overridden_ is kept apart from the optional so that an override of nullopt
        // ("unreadable") still wins over the system.
        if (overridden_) return override_;
    }
    return systemFlags();
}

void Reachability::setFlags(std::optional<ReachabilityFlags> flags) {
    {
        std::lock_guard lock(mutex_);
        overridden_ = true;
        override_ = flags;
    }
    checkForChanges();
}

void Reachability::useSystemFlags() {
    {
        std::lock_guard lock(mutex_);
        overridden_ = false;
        override_.reset();
    }
    checkForChanges();
}

void Reachability::setHandlesAvailable(bool available) {
    std::lock_guard lock(mutex_);
    handlesAvailable_ = available;
}

void Reachability::checkForChanges() {
    // currentFlags() takes mutex_ itself, so it is read before the lock here. Handles are locked
    // into strong pointers under the lock, and their deliveries are scheduled after it is
    // released.
    auto now = currentFlags();
    std::vector<std::shared_ptr<ReachabilityHandle>> targets;
    {
        std::lock_guard lock(mutex_);
        // Nothing scheduled, nothing to compare with: the first scheduled handle takes the baseline.
        if (scheduled_.empty() || last_ == now) return;
        last_ = now;
        for (auto& weak : scheduled_) {
            if (auto h = weak.lock()) targets.push_back(std::move(h));
        }
    }
    // Unreadable flags (nullopt) are reported as 0.
    ReachabilityFlags flags = now.value_or(0);
    for (auto& h : targets) {
        std::weak_ptr<ReachabilityHandle> weak = h;
        // The timer holds only a weak pointer, so a handle destroyed before it fires gets nothing,
        // and deliver() drops it if the handle was unscheduled in between.
        RunLoop::main().scheduleTimer(Clock::Duration::zero(), false, TimerMode::Default, [weak, flags] {
            if (auto handle = weak.lock()) handle->deliver(flags);
        });
    }
}

Clock::Duration Reachability::pollInterval() {
    return seconds(2.0);
}

// Counts interfaces that are up, running, not loopback and carry an IPv4 or IPv6 address. Names
// starting with "ww" count as cellular. Any other interface wins: with one "ww" interface and one
// other, the result is Reachable without IsWWAN. A failed getifaddrs gives nullopt, and no usable
// interface gives 0.
std::optional<ReachabilityFlags> Reachability::systemFlags() {
    struct ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    bool other = false;
    bool cellular = false;
    for (auto* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || !a->ifa_name) continue;
        if (a->ifa_addr->sa_family != AF_INET && a->ifa_addr->sa_family != AF_INET6) continue;
        unsigned flags = a->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (std::strncmp(a->ifa_name, "ww", 2) == 0) {
            cellular = true;
        } else {
            other = true;
        }
    }
    ::freeifaddrs(list);
    if (other) return ReachabilityFlag::Reachable;
    if (cellular) return ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN;
    return ReachabilityFlags{0};
}

void Reachability::addScheduled(const std::shared_ptr<ReachabilityHandle>& handle) {
    // Read before locking for the same reason as in checkForChanges; it becomes the baseline only
    // when no live handle was scheduled.
    auto now = currentFlags();
    std::lock_guard lock(mutex_);
    scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                    [](const std::weak_ptr<ReachabilityHandle>& w) { return w.expired(); }),
                     scheduled_.end());
    if (scheduled_.empty()) last_ = now;
    scheduled_.push_back(handle);
    // A timer that is missing or invalidated is replaced, so at most one poll timer runs; its weak
    // capture lets the service go away while the timer still exists.
    if (!pollTimer_ || !pollTimer_->isValid()) {
        std::weak_ptr<Reachability> weak = weak_from_this();
        pollTimer_ = RunLoop::main().scheduleTimer(pollInterval(), true, TimerMode::Common, [weak] {
            if (auto service = weak.lock()) service->checkForChanges();
        });
    }
}

void Reachability::removeScheduled(const ReachabilityHandle* handle) {
    std::shared_ptr<Timer> stop;
    {
        std::lock_guard lock(mutex_);
        // The raw pointer is compared because this also runs from the handle's destructor. A
        // handle that is being destroyed can no longer be locked, so it also falls under !h.
        scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                        [handle](const std::weak_ptr<ReachabilityHandle>& w) {
                                            auto h = w.lock();
                                            return !h || h.get() == handle;
                                        }),
                         scheduled_.end());
        if (scheduled_.empty()) stop = std::move(pollTimer_);
    }
    // Invalidated outside the lock, after pollTimer_ was moved out under it.
    if (stop) stop->invalidate();
}

ReachabilityHandle::ReachabilityHandle(std::shared_ptr<Reachability> service) : service_(std::move(service)) {}

ReachabilityHandle::~ReachabilityHandle() {
    bool wasScheduled = false;
    {
        std::lock_guard lock(mutex_);
        wasScheduled = scheduled_;
        scheduled_ = false;
    }
    // Only a handle still scheduled tells the service. The flag is cleared under the handle's lock
    // first, so a racing unschedule() cannot remove it twice.
    if (wasScheduled) service_->removeScheduled(this);
}

std::optional<ReachabilityFlags> ReachabilityHandle::flags() const {
    return service_->currentFlags();
}

void ReachabilityHandle::setCallback(Callback callback) {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

// Always answers true, and a second call is a no-op. shared_from_this() holds because both
// factories return the handle in a shared_ptr.
bool ReachabilityHandle::scheduleOnMainRunLoop() {
    {
        std::lock_guard lock(mutex_);
        if (scheduled_) return true;
        scheduled_ = true;
    }
    service_->addScheduled(shared_from_this());
    return true;
}

void ReachabilityHandle::unschedule() {
    {
        std::lock_guard lock(mutex_);
        if (!scheduled_) return;
        scheduled_ = false;
    }
    service_->removeScheduled(this);
}

bool ReachabilityHandle::isScheduled() const {
    std::lock_guard lock(mutex_);
    return scheduled_;
}

void ReachabilityHandle::deliver(ReachabilityFlags flags) {
    Callback callback;
    {
        std::lock_guard lock(mutex_);
        if (!scheduled_) return;
        // The callback is copied and called outside the lock, so it may call setCallback() or
        // unschedule() without blocking.
        callback = callback_;
    }
    if (callback) callback(flags);
}

}  // namespace velotra::platform
