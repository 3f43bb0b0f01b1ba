#pragma once

// The longest the main thread is blocked while the kit does a piece of work
// that the host starts on the main thread and hears the end of there.
#include <velotra/platform/RunLoop/RunLoop.h>

#include <algorithm>
#include <chrono>

namespace velotra::bench {

// The longest the main thread is blocked, in seconds, from `start` (which
// begins the work on the main thread) until `done()` answers true after a
// turn of the main loop: a 10 ms heartbeat timer runs on the main loop
// meanwhile, and the answer is the longest gap between two of its ticks, or
// between the last tick and the end.
template <typename Done, typename Start>
double longestMainThreadStall(velotra::platform::RunLoop& loop, Done&& done, Start&& start) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    Clock::duration longest{};
    auto beat = [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    };
    auto heartbeat = loop.scheduleTimer(std::chrono::milliseconds(10), true, velotra::platform::TimerMode::Common, beat);
    start();
    while (!done()) {
        loop.waitForWork(std::chrono::milliseconds(10));
        loop.runUntilIdle();
    }
    beat();
    heartbeat->invalidate();
    return std::chrono::duration<double>(longest).count();
}

}  // namespace velotra::bench
