/*
 * Warns once per process when a sent transfer sees the main loop's run count stay unchanged for
 * the configured delay. note() records the count and time under the mutex and wakes one detached
 * watcher thread, which sleeps until that moment, then compares counts and logs if none advanced.
 * setAfter() changes the delay, disarms and clears the warning.
 */
#include <velotra/platform/Net/LoopWaitWatch.h>

#include <velotra/platform/Foundation/Log.h>

#include <cstdio>
#include <string>
#include <thread>

namespace velotra::platform::http {

LoopWaitWatch& LoopWaitWatch::shared() {
    static auto* watch = new LoopWaitWatch();  // lives for the process
    return *watch;
}

void LoopWaitWatch::note(std::uint64_t (*turns)()) {
    // Checked without the lock so transfers after the warning skip the mutex.
    if (warned_.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(mutex_);
    // While armed, later notes keep the first note's time and count, so the delay runs from the
    // earliest unchecked transfer.
    if (armed_) return;
    turns_ = turns;
    if (!started_) {
        started_ = true;
        try {
            std::thread([this] { watch(); }).detach();
        } catch (...) {
            return;  // no thread, no watch: the transfers are not affected
        }
    }
    armed_ = true;
    turnAtNote_ = turns();
    notedAt_ = std::chrono::steady_clock::now();
    cv_.notify_all();
}

void LoopWaitWatch::setAfter(std::chrono::milliseconds after) {
    std::lock_guard lock(mutex_);
    after_ = after;
    armed_ = false;
    warned_.store(false);
    cv_.notify_all();
}

void LoopWaitWatch::watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
        cv_.wait(lock, [&] { return armed_; });
        const auto due = notedAt_ + after_;
        if (std::chrono::steady_clock::now() < due) {
            cv_.wait_until(lock, due);
            continue;  // the note or the time may have changed
        }
        armed_ = false;
        // Any run since the note means the loop is alive; the next transfer re-arms.
        if (turns() != turnAtNote_) continue;
        warned_.store(true);
        const auto seconds = std::chrono::duration_cast<std::chrono::milliseconds>(after_).count() / 1000.0;
        char text[64];
        std::snprintf(text, sizeof text, "%g s", seconds);
        lock.unlock();
        log::write(std::string("HTTP transfer waited ") + text +
                   " for the main run loop, which has not run since: run RunLoop::main() (run(), runUntil(), or "
                   "runUntilIdle() when its wake-up descriptor is readable), or no transfer completes");
        lock.lock();
    }
}

}  // namespace velotra::platform::http
