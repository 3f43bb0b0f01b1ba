#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/RunLoop/Clock.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

struct epoll_event;

namespace velotra::testing {
class RunLoopTestAccess;
}

namespace velotra::platform {

/// Mode a timer is scheduled in. Default-mode timers wait while the loop is
/// tracking (a scroll in progress); common-mode timers always fire.
enum class TimerMode { Default, Common };

class RunLoop;

/// A scheduled timer (repeating or one-shot). Invalidate to cancel; a one-shot
/// timer invalidates itself after it fires. Thread-safe.
class VELOTRAPLATFORM_EXPORT Timer {
public:
    void invalidate();
    bool isValid() const { return valid_.load(); }
    bool repeats() const { return repeats_; }
    Clock::Duration interval() const { return interval_; }
    TimerMode mode() const { return mode_; }

private:
    friend class RunLoop;
    Timer(Clock::Duration interval, bool repeats, TimerMode mode, std::function<void()> fn)
        : interval_(interval), repeats_(repeats), mode_(mode), fn_(std::move(fn)) {}

    Clock::Duration interval_;
    bool repeats_;
    TimerMode mode_;
    std::function<void()> fn_;
    std::atomic<bool> valid_{true};
    Clock::MonoTime due_{};
    std::uint64_t sequence_ = 0;
};

/// The main run loop and its queue. Tasks posted from any thread run on the
/// thread that drives the loop (the main thread), in order. Timers fire on the
/// same thread, due ones in order of their due time, read from the loop's clock.
class VELOTRAPLATFORM_EXPORT RunLoop {
public:
    using Task = std::function<void()>;

    /// The main loop, created on first use with the system clock; it lives
    /// for the process. Tests hand it another clock (a manual clock, through
    /// testing::ServicesTestAccess::setClock).
    static RunLoop& main();

    /// The clock the loop reads its timers' due times from, and the kit its
    /// time (Services::clock() answers it). Any thread.
    std::shared_ptr<Clock> clock() const;

    /// True on the thread that drives the main loop (before any thread has
    /// driven it: the process's initial thread).
    static bool isMainThread();

    /// Queues a task; it never runs inside this call.
    void post(Task task);

    /// Runs the task once after `delay` (common mode). Invalidate the returned
    /// timer to cancel it.
    std::shared_ptr<Timer> postAfter(Clock::Duration delay, Task task);

    /// Schedules a timer that first fires after `interval`.
    std::shared_ptr<Timer> scheduleTimer(Clock::Duration interval, bool repeats, TimerMode mode,
                                         Task task);

    /// Tracking mode: while on, default-mode timers wait; queued tasks and
    /// common-mode timers go on.
    void setTracking(bool tracking);
    bool isTracking() const;

    /// Blocks, running tasks and timers, until stop() is called.
    void run();
    void stop();

    /// Runs every queued task and every due timer, including what they queue,
    /// until nothing is ready. Never waits and never moves the clock.
    /// Returns how many tasks and timers ran.
    std::size_t runUntilIdle();

    /// Runs for `duration`. On a real clock it waits for work; on a manual
    /// clock it advances the clock step by step to each due timer (virtual time).
    void runFor(Clock::Duration duration);

    /// Waits up to `realTimeout` (wall time, even with a manual clock) until a
    /// task is queued or a timer is due. True when there is work.
    bool waitForWork(std::chrono::milliseconds realTimeout);

    /// Due time of the earliest valid timer that may fire in the current mode.
    std::optional<Clock::MonoTime> nextTimerDue() const;

    /// Number of valid scheduled timers (all modes).
    std::size_t timerCount() const;

    /// For a host that runs its own event loop (GLib, Qt, a game loop): a file
    /// descriptor that becomes readable when this loop has work (a task was
    /// posted, from any thread, a timer came due, or a descriptor the loop
    /// watches for the network is ready). Watch it for input (poll, epoll,
    /// g_unix_fd_add, QSocketNotifier) and call runUntilIdle() when it is
    /// readable; that run makes it unreadable again until new work arrives.
    /// It is the loop's own wait set (an epoll descriptor), so a wake costs
    /// the host one wait and the loop no read: posts, and work that is due
    /// already when it is scheduled, write to it only while the loop is not
    /// running, once until it runs, and its timer is re-armed only when the
    /// earliest due time moves earlier (to a time still to come). A timer
    /// that was cancelled or moved later may still wake the host once at its
    /// old time; that run does nothing and quiets the descriptor. Never read it or close
    /// it: the loop owns it for the life of the process. Created on the first
    /// call; -1 (with a log line) when the system refuses the descriptors.
    /// Timers are watched on the system clock; on a manual clock a timer counts
    /// once the clock has been moved past it and the loop has run.
    int wakeUpFileDescriptor();

    /// Runs the loop (tasks, timers, watched descriptors) until `done()` is
    /// true or `realTimeout` of wall time passes; true when done. For code on
    /// the main thread that must wait for work other threads or the network
    /// hand back (replies arrive through this loop, so blocking the main
    /// thread instead would hold them up). Runs nested when called from a task.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout);

    /// Descriptor readiness, as watched and reported by watchDescriptor.
    static constexpr std::uint32_t kReadable = 1;
    static constexpr std::uint32_t kWritable = 2;
    static constexpr std::uint32_t kFailed = 4;
    using DescriptorHandler = std::function<void(std::uint32_t ready)>;

    /// Watches `fd` in the loop's own wait (and so in wakeUpFileDescriptor()):
    /// `handler` runs on the main thread, from runUntilIdle(), with what is
    /// ready (kReadable, kWritable, kFailed) while `fd` is ready for
    /// `interest` (kReadable and/or kWritable; level-triggered). Watching a
    /// watched descriptor replaces its interest and handler. Main thread only;
    /// false (with a log line) when the system refuses.
    bool watchDescriptor(int fd, std::uint32_t interest, DescriptorHandler handler);
    /// Stops watching `fd` (call it before closing `fd`). Main thread only.
    void unwatchDescriptor(int fd);

    /// One deadline in real time (the steady clock, whatever Clock is
    /// installed) for the loop's descriptor client: `task` runs once from
    /// runUntilIdle() when `at` has passed, and the loop's wait ends for it.
    /// Nil clears it. A later call replaces the earlier one. Main thread only.
    void setRealTimeDeadline(std::optional<std::chrono::steady_clock::time_point> at, Task task);

private:
    friend class testing::RunLoopTestAccess;
    friend class HttpTransport;
    friend class Services;
    explicit RunLoop(std::shared_ptr<Clock> clock);
    /// From now on the loop reads `clock` (not null); timers keep their due times.
    void setClock(std::shared_ptr<Clock> clock);
    bool hasReadyWorkLocked(Clock::MonoTime now) const;
    std::shared_ptr<Timer> takeDueTimerLocked(Clock::MonoTime now);
    void markDriver();
    void runTask(const Task& task) noexcept;
    void signalLocked();
    void postedLocked();
    void timersChangedLocked();
    void syncWakeUpTimerLocked();
    bool ensureIoLocked();
    void takeEventsLocked(const ::epoll_event* events, int count);
    bool runIoWork(bool poll);
    /// Times the loop has started a run (runUntilIdle, however reached).
    std::uint64_t turns() const { return turns_.load(std::memory_order_relaxed); }
    /// A run (runUntilIdle, however reached, nested ones included) is in
    /// progress: the caller is one of its tasks, timers or handlers. False
    /// between runs, where a host's own loop calls in.
    bool isRunning() const { return runDepth_.load(std::memory_order_relaxed) > 0; }

    // Held alone, never with mutex_ waiting on it: any thread reads the clock.
    mutable std::mutex clockMutex_;
    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> queue_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::uint64_t nextSequence_ = 0;
    bool tracking_ = false;
    bool stopRequested_ = false;
    std::atomic<std::uint64_t> turns_{0};
    std::atomic<int> runDepth_{0};

    // The loop's wait set (see wakeUpFileDescriptor): one epoll set over an
    // event counter (posted work), the watched descriptors and, once a host
    // asked for it, a timer on the earliest due time. `awake_`: a run is in
    // progress and will see new work before it ends, so nothing is written;
    // `sleeping_`: the loop waits in the set itself; `signalled_`: the counter
    // was written since the last run started or a wait took the write (written
    // once until then); `edgePending_`: a write that no wait on the set has
    // taken yet (the counter is edge-triggered and never read, so a run asks
    // the set while one is pending).
    struct Ready {
        int fd;
        std::uint32_t events;
    };
    static constexpr int kEventsPerWait = 64;
    int ioEpoll_ = -1;
    int ioEvent_ = -1;
    int wakeUpTimer_ = -1;
    std::atomic<bool> wakeUpEnabled_{false};
    bool awake_ = false;
    bool sleeping_ = false;
    bool signalled_ = false;
    bool edgePending_ = false;
    // What the timer is armed for (ns on the monotonic clock); nil: disarmed.
    std::optional<std::int64_t> timerArmedAt_;
    std::unordered_map<int, std::shared_ptr<DescriptorHandler>> watched_;
    std::vector<Ready> ready_;
    std::optional<std::chrono::steady_clock::time_point> realTimeDeadline_;
    Task realTimeTask_;
};

}  // namespace velotra::platform
