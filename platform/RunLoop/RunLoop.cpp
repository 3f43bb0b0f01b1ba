#include <velotra/platform/RunLoop/RunLoop.h>

#include <velotra/platform/Foundation/Log.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace velotra::platform {
namespace {

std::atomic<bool> gHasDriver{false};
std::thread::id gDriver;
std::mutex gDriverMutex;

bool isInitialThread() {
    return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

}  // namespace

void Timer::invalidate() {
    valid_.store(false);
}

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop(std::make_shared<SystemClock>());  // lives for the process
    return *loop;
}

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

std::shared_ptr<Clock> RunLoop::clock() const {
    std::lock_guard lock(clockMutex_);
    return clock_;
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    if (!clock) return;
    std::lock_guard lock(clockMutex_);
    clock_.swap(clock);
    // The former clock goes here; a reader that holds it keeps it.
}

bool RunLoop::isMainThread() {
    if (gHasDriver.load()) {
        std::lock_guard lock(gDriverMutex);
        return std::this_thread::get_id() == gDriver;
    }
    return isInitialThread();
}

void RunLoop::markDriver() {
    std::lock_guard lock(gDriverMutex);
    gDriver = std::this_thread::get_id();
    gHasDriver.store(true);
}

void RunLoop::post(Task task) {
    if (!task) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
        postedLocked();
    }
    cv_.notify_all();
}

int RunLoop::wakeUpFileDescriptor() {
    std::lock_guard lock(mutex_);
    if (wakeUpEnabled_.load()) return ioEpoll_;
    if (!ensureIoLocked()) return -1;
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.fd = timer;
    if (timer < 0 || ::epoll_ctl(ioEpoll_, EPOLL_CTL_ADD, timer, &watch) != 0) {
        log::write(std::string("Run loop: no wake-up descriptor: ") + std::strerror(errno));
        if (timer >= 0) ::close(timer);
        return -1;
    }
    wakeUpTimer_ = timer;
    wakeUpEnabled_.store(true);
    if (!queue_.empty() && !awake_) signalLocked();
    if (!awake_) syncWakeUpTimerLocked();
    return ioEpoll_;
}

// Writes the event counter, once until a run starts or a wait on the set
// takes the write.
void RunLoop::signalLocked() {
    if (signalled_ || ioEvent_ < 0) return;
    signalled_ = true;
    edgePending_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(ioEvent_, &one, sizeof one);
}

// A task was queued. A run in progress sees it before it ends; else the loop
// sleeping in its set, or a host watching the set, is woken.
void RunLoop::postedLocked() {
    if (sleeping_ || (!awake_ && wakeUpEnabled_.load(std::memory_order_relaxed))) signalLocked();
}

// Timers, the tracking mode or the real-time deadline changed.
void RunLoop::timersChangedLocked() {
    if (sleeping_) signalLocked();  // the wait recomputes its time-out
    if (!awake_ && wakeUpEnabled_.load(std::memory_order_relaxed)) syncWakeUpTimerLocked();
}

// Arms the host's timer for the earliest timer that may fire in the current
// mode or the real-time deadline, whichever comes first. A timer armed for
// an earlier time than needed is left as it is (it wakes the host once for
// nothing, which costs less than re-arming at every change); a timer that
// fired is re-armed or disarmed, which also quiets the descriptor. Work due
// already (a deadline "at once" set between runs) wakes the host through the
// event counter and leaves the timer as it is: arming it for now would take a
// second call to re-arm it once it fired.
void RunLoop::syncWakeUpTimerLocked() {
    if (wakeUpTimer_ < 0) return;
    auto clock = this->clock();
    std::optional<std::int64_t> next;
    const bool manual = clock->isManual();
    const auto now = manual ? clock->monotonicNow() : Clock::MonoTime();
    for (const auto& t : timers_) {
        if (!t->isValid() || (tracking_ && t->mode() == TimerMode::Default)) continue;
        // The system clock is the monotonic clock the timer descriptor reads. A
        // manual clock moves only when told: a timer is armed to fire at once
        // when it is already due and left out otherwise.
        std::int64_t at = std::chrono::duration_cast<std::chrono::nanoseconds>(t->due_.time_since_epoch()).count();
        if (manual) {
            if (t->due_ > now) continue;
            at = 1;
        }
        at = std::max<std::int64_t>(at, 1);  // due before the clock's epoch: at once
        if (!next || at < *next) next = at;
    }
    if (realTimeDeadline_) {
        // The steady clock is the system's monotonic clock.
        const auto at = std::max<std::int64_t>(
            1, std::chrono::duration_cast<std::chrono::nanoseconds>(realTimeDeadline_->time_since_epoch()).count());
        if (!next || at < *next) next = at;
    }
    timespec current{};
    ::clock_gettime(CLOCK_MONOTONIC, &current);
    const std::int64_t nowNs = static_cast<std::int64_t>(current.tv_sec) * 1000000000 + current.tv_nsec;
    const bool fired = timerArmedAt_ && *timerArmedAt_ <= nowNs;
    if (!fired && next && *next <= nowNs) {
        signalLocked();
        return;
    }
    if (!fired && (!next || (timerArmedAt_ && *timerArmedAt_ <= *next))) return;
    itimerspec spec{};
    if (next) {
        spec.it_value.tv_sec = static_cast<time_t>(*next / 1000000000);
        spec.it_value.tv_nsec = static_cast<long>(*next % 1000000000);
    }
    if (::timerfd_settime(wakeUpTimer_, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
        log::write(std::string("Run loop: wake-up timer not set: ") + std::strerror(errno));
        return;
    }
    timerArmedAt_ = next;
}

std::shared_ptr<Timer> RunLoop::postAfter(Clock::Duration delay, Task task) {
    return scheduleTimer(delay, false, TimerMode::Common, std::move(task));
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(Clock::Duration interval, bool repeats, TimerMode mode,
                                              Task task) {
    if (interval.count() < 0) interval = Clock::Duration::zero();
    // A repeating timer with no interval would spin; give it the smallest step.
    if (repeats && interval.count() == 0) interval = std::chrono::milliseconds(1);
    auto timer = std::shared_ptr<Timer>(new Timer(interval, repeats, mode, std::move(task)));
    {
        std::lock_guard lock(mutex_);
        timer->due_ = clock()->monotonicNow() + interval;
        timer->sequence_ = nextSequence_++;
        timers_.push_back(timer);
        timersChangedLocked();
    }
    cv_.notify_all();
    return timer;
}

void RunLoop::setTracking(bool tracking) {
    {
        std::lock_guard lock(mutex_);
        tracking_ = tracking;
        timersChangedLocked();
    }
    cv_.notify_all();
}

bool RunLoop::isTracking() const {
    std::lock_guard lock(mutex_);
    return tracking_;
}

std::optional<Clock::MonoTime> RunLoop::nextTimerDue() const {
    std::lock_guard lock(mutex_);
    std::optional<Clock::MonoTime> best;
    for (const auto& t : timers_) {
        if (!t->isValid()) continue;
        if (tracking_ && t->mode() == TimerMode::Default) continue;
        if (!best || t->due_ < *best) best = t->due_;
    }
    return best;
}

std::size_t RunLoop::timerCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->isValid(); }));
}

bool RunLoop::hasReadyWorkLocked(Clock::MonoTime now) const {
    if (!queue_.empty()) return true;
    for (const auto& t : timers_) {
        if (!t->isValid()) continue;
        if (tracking_ && t->mode() == TimerMode::Default) continue;
        if (t->due_ <= now) return true;
    }
    return false;
}

std::shared_ptr<Timer> RunLoop::takeDueTimerLocked(Clock::MonoTime now) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const auto& t) { return !t->isValid(); }),
                  timers_.end());
    std::shared_ptr<Timer> best;
    for (const auto& t : timers_) {
        if (tracking_ && t->mode() == TimerMode::Default) continue;
        if (t->due_ > now) continue;
        if (!best || t->due_ < best->due_ || (t->due_ == best->due_ && t->sequence_ < best->sequence_)) {
            best = t;
        }
    }
    if (!best) return nullptr;
    if (best->repeats()) {
        // Fires once for however many intervals were missed, then keeps its rhythm.
        auto next = best->due_ + best->interval_;
        if (next <= now) {
            auto missed = (now - best->due_) / best->interval_;
            next = best->due_ + best->interval_ * (missed + 1);
        }
        best->due_ = next;
        best->sequence_ = nextSequence_++;
    } else {
        timers_.erase(std::find(timers_.begin(), timers_.end(), best));
    }
    return best;
}

void RunLoop::runTask(const Task& task) noexcept {
    try {
        task();
    } catch (const std::exception& e) {
        log::write(std::string("Uncaught exception in a main-queue task: ") + e.what());
    } catch (...) {
        log::write("Uncaught exception in a main-queue task");
    }
}

std::size_t RunLoop::runUntilIdle() {
    markDriver();
    turns_.fetch_add(1, std::memory_order_relaxed);
    runDepth_.fetch_add(1, std::memory_order_relaxed);
    struct RunEnds {
        std::atomic<int>& depth;
        ~RunEnds() { depth.fetch_sub(1, std::memory_order_relaxed); }
    } runEnds{runDepth_};
    std::size_t ran = 0;
    // Descriptors are asked once per run (a host's wait or the loop's own
    // found them ready); what becomes ready meanwhile keeps the set readable.
    // That ask also takes a write of the event counter that no wait has
    // taken yet, so that a host's descriptor goes quiet.
    bool polled = false;
    {
        std::lock_guard lock(mutex_);
        polled = !ready_.empty();
        signalled_ = false;
    }
    for (;;) {
        Task task;
        std::shared_ptr<Timer> timer;
        {
            std::lock_guard lock(mutex_);
            awake_ = true;
            if (!queue_.empty()) {
                task = std::move(queue_.front());
                queue_.pop_front();
            } else {
                timer = takeDueTimerLocked(clock()->monotonicNow());
            }
        }
        if (task) {
            runTask(task);
            ++ran;
            continue;
        }
        if (timer) {
            if (!timer->repeats()) timer->valid_.store(false);
            runTask(timer->fn_);
            ++ran;
            continue;
        }
        if (runIoWork(!polled)) {
            polled = true;
            ++ran;
            continue;
        }
        polled = true;
        // Idle, unless work came in from another thread meanwhile (it did not
        // signal: the run was in progress). From here on new work signals.
        std::lock_guard lock(mutex_);
        if (!queue_.empty() || !ready_.empty() || hasReadyWorkLocked(clock()->monotonicNow())) continue;
        awake_ = false;
        if (wakeUpEnabled_.load(std::memory_order_relaxed)) syncWakeUpTimerLocked();
        break;
    }
    return ran;
}

bool RunLoop::waitForWork(std::chrono::milliseconds realTimeout) {
    auto clock = this->clock();
    std::unique_lock lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + realTimeout;
    for (;;) {
        auto now = clock->monotonicNow();
        if (hasReadyWorkLocked(now) || !ready_.empty()) return true;
        const auto steadyNow = std::chrono::steady_clock::now();
        if (realTimeDeadline_ && *realTimeDeadline_ <= steadyNow) return true;
        auto wait = deadline - steadyNow;
        if (wait <= std::chrono::steady_clock::duration::zero()) return false;
        if (realTimeDeadline_ && *realTimeDeadline_ - steadyNow < wait) wait = *realTimeDeadline_ - steadyNow;
        if (!clock->isManual()) {
            for (const auto& t : timers_) {
                if (!t->isValid() || (tracking_ && t->mode() == TimerMode::Default)) continue;
                auto untilDue = std::chrono::duration_cast<std::chrono::steady_clock::duration>(t->due_ - now);
                if (untilDue < wait) wait = untilDue;
            }
        }
        if (wait < std::chrono::steady_clock::duration::zero()) wait = std::chrono::steady_clock::duration::zero();
        if (ioEpoll_ < 0) {
            cv_.wait_for(lock, wait + std::chrono::microseconds(100));
            continue;
        }
        // With watched descriptors the loop sleeps in their epoll set; post()
        // and the timer calls wake it through the event counter.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        sleeping_ = true;
        lock.unlock();
        epoll_event events[kEventsPerWait];
        const int n =
            ::epoll_wait(ioEpoll_, events, kEventsPerWait, static_cast<int>(std::min<long long>(ms, 1 << 30)));
        lock.lock();
        sleeping_ = false;
        takeEventsLocked(events, n);
        // A host's timer that fired early would keep the set readable.
        if (wakeUpEnabled_.load(std::memory_order_relaxed)) syncWakeUpTimerLocked();
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + realTimeout;
    for (;;) {
        runUntilIdle();
        if (done()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // Also polls: `done` may turn true on another thread without posting.
        waitForWork(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                 std::chrono::milliseconds(1),
                             std::chrono::milliseconds(10)));
    }
}

bool RunLoop::ensureIoLocked() {
    if (ioEpoll_ >= 0) return true;
    int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    int event = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Edge-triggered: each write is seen once by a wait on the set, so the
    // counter is never read (it would take 2^64 writes to fill).
    epoll_event watch{};
    watch.events = EPOLLIN | EPOLLET;
    watch.data.fd = event;
    if (epoll < 0 || event < 0 || ::epoll_ctl(epoll, EPOLL_CTL_ADD, event, &watch) != 0) {
        log::write(std::string("Run loop: cannot watch descriptors: ") + std::strerror(errno));
        for (int fd : {epoll, event})
            if (fd >= 0) ::close(fd);
        return false;
    }
    ioEpoll_ = epoll;
    ioEvent_ = event;
    return true;
}

void RunLoop::takeEventsLocked(const ::epoll_event* events, int count) {
    for (int i = 0; i < count; ++i) {
        const int fd = events[i].data.fd;
        if (fd == ioEvent_) {
            signalled_ = false;  // this wait took the write
            edgePending_ = false;
            continue;
        }
        if (fd == wakeUpTimer_) continue;  // re-armed or disarmed when the run ends
        const std::uint32_t e = events[i].events;
        std::uint32_t ready = 0;
        if (e & (EPOLLIN | EPOLLHUP | EPOLLRDHUP)) ready |= kReadable;
        if (e & EPOLLOUT) ready |= kWritable;
        if (e & EPOLLERR) ready |= kFailed;
        ready_.push_back({fd, ready});
    }
}

bool RunLoop::watchDescriptor(int fd, std::uint32_t interest, DescriptorHandler handler) {
    std::lock_guard lock(mutex_);
    if (fd < 0 || !ensureIoLocked()) return false;
    epoll_event watch{};
    watch.events = ((interest & kReadable) ? EPOLLIN : 0u) | ((interest & kWritable) ? EPOLLOUT : 0u);
    watch.data.fd = fd;
    const bool known = watched_.count(fd) != 0;
    int result = ::epoll_ctl(ioEpoll_, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &watch);
    if (result != 0 && (errno == EEXIST || errno == ENOENT))
        result = ::epoll_ctl(ioEpoll_, errno == EEXIST ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &watch);
    if (result != 0) {
        log::write(std::string("Run loop: cannot watch a descriptor: ") + std::strerror(errno));
        return false;
    }
    watched_[fd] = std::make_shared<DescriptorHandler>(std::move(handler));
    return true;
}

void RunLoop::unwatchDescriptor(int fd) {
    std::lock_guard lock(mutex_);
    if (watched_.erase(fd) == 0) return;
    ::epoll_ctl(ioEpoll_, EPOLL_CTL_DEL, fd, nullptr);
    ready_.erase(std::remove_if(ready_.begin(), ready_.end(), [fd](const Ready& r) { return r.fd == fd; }),
                 ready_.end());
}

void RunLoop::setRealTimeDeadline(std::optional<std::chrono::steady_clock::time_point> at, Task task) {
    std::lock_guard lock(mutex_);
    realTimeDeadline_ = at;
    realTimeTask_ = at ? std::move(task) : Task();
    timersChangedLocked();
}

// At an idle point of runUntilIdle(): runs the handlers of the descriptors
// that are ready (asking the system without waiting when none is known yet)
// and the real-time deadline when it passed. True when something ran.
bool RunLoop::runIoWork(bool poll) {
    std::vector<Ready> batch;
    Task due;
    {
        std::lock_guard lock(mutex_);
        if (poll && ready_.empty() && (!watched_.empty() || edgePending_)) {
            epoll_event events[kEventsPerWait];
            takeEventsLocked(events, ::epoll_wait(ioEpoll_, events, kEventsPerWait, 0));
        }
        batch.swap(ready_);
        if (realTimeDeadline_ && *realTimeDeadline_ <= std::chrono::steady_clock::now()) {
            realTimeDeadline_.reset();
            due = std::move(realTimeTask_);
            realTimeTask_ = nullptr;
        }
    }
    bool ran = false;
    for (const auto& r : batch) {
        std::shared_ptr<DescriptorHandler> handler;
        {
            std::lock_guard lock(mutex_);
            auto it = watched_.find(r.fd);
            if (it == watched_.end()) continue;  // unwatched by an earlier handler
            handler = it->second;
        }
        runTask([&] { (*handler)(r.events); });
        ran = true;
    }
    if (due) {
        runTask(due);
        ran = true;
    }
    return ran;
}

void RunLoop::run() {
    markDriver();
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    for (;;) {
        runUntilIdle();
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) {
                stopRequested_ = false;
                return;
            }
        }
        waitForWork(std::chrono::milliseconds(50));
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        if (sleeping_) signalLocked();
    }
    cv_.notify_all();
}

void RunLoop::runFor(Clock::Duration duration) {
    markDriver();
    auto clock = this->clock();
    auto deadline = clock->monotonicNow() + duration;
    if (auto manual = std::dynamic_pointer_cast<ManualClock>(clock)) {
        runUntilIdle();
        for (;;) {
            auto next = nextTimerDue();
            if (!next || *next > deadline) break;
            manual->advanceTo(*next);
            runUntilIdle();
        }
        manual->advanceTo(deadline);
        runUntilIdle();
        return;
    }
    for (;;) {
        runUntilIdle();
        auto now = clock->monotonicNow();
        if (now >= deadline) return;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                    std::chrono::milliseconds(1);
        waitForWork(left);
    }
}

}  // namespace velotra::platform
