#include <velotra/platform/Services/Reachability.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/FactsGeneration.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velotra::platform {
namespace {

// The flags as the interface list gives them now.
std::optional<ReachabilityFlags> readInterfaceFlags() {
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

// A routing socket subscribed to link and address changes; -1 when the
// system refuses one.
int subscribedRoutingSocket(int extraFlags) {
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | extraFlags, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reading the interface list is a full routing dump (tens of microseconds), and
// the flags are read for every request. A routing socket subscribed to link
// and address changes tells when the list may have changed: the list is read
// again only then, so every answer is still the system's current one. Without
// the socket every read asks the system.
class InterfaceFlags {
public:
    static InterfaceFlags& shared() {
        static auto* flags = new InterfaceFlags();  // lives for the process
        return *flags;
    }

    std::optional<ReachabilityFlags> read() {
        std::lock_guard lock(mutex_);
        // A forked child shares the parent's socket: draining it would hide the
        // parent's notifications, so the child subscribes on its own.
        pid_t pid = ::getpid();
        if (pid != owner_) subscribe(pid);
        if (fd_ < 0) return readInterfaceFlags();
        if (changesPending()) known_.reset();
        // Read after draining: a change from here on queues a new notification.
        if (!known_) known_ = readInterfaceFlags();
        return known_;  // an unreadable list (nil) is asked again next time
    }

private:
    void subscribe(pid_t pid) {
        if (fd_ >= 0) ::close(fd_);  // our copy only; the parent's socket stays subscribed
        fd_ = -1;
        known_.reset();
        owner_ = pid;
        fd_ = subscribedRoutingSocket(SOCK_NONBLOCK);
    }

    // Empties the socket; true when anything arrived or may have been lost.
    bool changesPending() {
        bool changed = false;
        char buffer[4096];  // the contents do not matter; a longer message is still consumed whole
        for (;;) {
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n >= 0) {
                changed = true;
                continue;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return changed;
            if (errno == ENOBUFS) {  // the kernel dropped notifications
                changed = true;
                continue;
            }
            // The socket cannot be trusted any more: ask the system on every read.
            ::close(fd_);
            fd_ = -1;
            return true;
        }
    }

    std::mutex mutex_;
    pid_t owner_ = 0;
    int fd_ = -1;
    std::optional<ReachabilityFlags> known_;
};

// Watches the system's reports of link and address changes on a thread of
// its own, blocked in a read of its own routing socket, and moves the
// device-facts generation on each. A forked child starts its own (the
// thread does not survive the fork).
class ChangeWatcher {
public:
    static ChangeWatcher& shared() {
        static auto* watcher = [] {
            auto* created = new ChangeWatcher();  // lives for the process
            // The lock is held across a fork, so the child's copy is in a known state.
            ::pthread_atfork([] { shared().mutex_.lock(); }, [] { shared().mutex_.unlock(); },
                             [] { shared().forked(); });
            return created;
        }();
        return *watcher;
    }

    bool active() {
        if (running_.load(std::memory_order_acquire)) return true;
        std::lock_guard lock(mutex_);
        if (running_.load(std::memory_order_relaxed)) return true;
        if (refused_) return false;
        const int fd = subscribedRoutingSocket(0);
        if (fd < 0) {
            refused_ = true;
            return false;
        }
        try {
            std::thread([this, fd] { watch(fd); }).detach();
        } catch (const std::exception&) {
            ::close(fd);
            refused_ = true;
            return false;
        }
        running_.store(true, std::memory_order_release);
        return true;
    }

private:
    void watch(int fd) {
        char buffer[4096];  // the contents do not matter; a longer message is still consumed whole
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n >= 0 || errno == ENOBUFS) {  // a report, or reports the kernel dropped
                facts::changed();
                continue;
            }
            if (errno == EINTR) continue;
            // The socket cannot be trusted any more: readers read every time.
            std::lock_guard lock(mutex_);
            refused_ = true;
            running_.store(false, std::memory_order_release);
            facts::changed();
            ::close(fd);
            return;
        }
    }

    // In the child of a fork, holding the lock: the parent's watcher thread is not here.
    void forked() {
        running_.store(false, std::memory_order_relaxed);
        refused_ = false;
        mutex_.unlock();
    }

    std::mutex mutex_;
    std::atomic<bool> running_{false};
    bool refused_ = false;
};

}  // namespace

Reachability::~Reachability() {
    if (pollTimer_) pollTimer_->invalidate();
}

std::shared_ptr<ReachabilityHandle> Reachability::handleForHostName(const std::string& hostName) {
    if (hostName.empty()) return nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!handlesAvailable_) return nullptr;
    }
    return std::shared_ptr<ReachabilityHandle>(new ReachabilityHandle(shared_from_this()));
}

std::shared_ptr<ReachabilityHandle> Reachability::handleForAddress(const sockaddr* address, std::size_t length) {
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
        if (overridden_) return override_;
    }
    return systemFlags();
}

void Reachability::checkForChanges() {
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
    ReachabilityFlags flags = now.value_or(0);
    for (auto& h : targets) {
        std::weak_ptr<ReachabilityHandle> weak = h;
        RunLoop::main().scheduleTimer(Clock::Duration::zero(), false, TimerMode::Default, [weak, flags] {
            if (auto handle = weak.lock()) handle->deliver(flags);
        });
    }
}

Clock::Duration Reachability::pollInterval() {
    return seconds(2.0);
}

std::optional<ReachabilityFlags> Reachability::systemFlags() {
    return InterfaceFlags::shared().read();
}

bool facts::networkChangesReported() {
    return ChangeWatcher::shared().active();
}

void Reachability::addScheduled(const std::shared_ptr<ReachabilityHandle>& handle) {
    auto now = currentFlags();
    std::lock_guard lock(mutex_);
    scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                    [](const std::weak_ptr<ReachabilityHandle>& w) { return w.expired(); }),
                     scheduled_.end());
    if (scheduled_.empty()) last_ = now;
    scheduled_.push_back(handle);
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
        scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                        [handle](const std::weak_ptr<ReachabilityHandle>& w) {
                                            auto h = w.lock();
                                            return !h || h.get() == handle;
                                        }),
                         scheduled_.end());
        if (scheduled_.empty()) stop = std::move(pollTimer_);
    }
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
    if (wasScheduled) service_->removeScheduled(this);
}

std::optional<ReachabilityFlags> ReachabilityHandle::flags() const {
    return service_->currentFlags();
}

void ReachabilityHandle::setCallback(Callback callback) {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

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
        callback = callback_;
    }
    if (callback) callback(flags);
}

}  // namespace velotra::platform
