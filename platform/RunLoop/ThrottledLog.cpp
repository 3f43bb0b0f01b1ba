/*
 * Throttles one kind of log line. Each write reads the main run loop's monotonic clock. Under the
 * instance mutex it then either counts the line as left out or records it as written and takes the
 * left-out count. A process-wide generation counter lets forgetAll() reset every instance lazily,
 * at that instance's next write.
 */
#include <velotra/platform/RunLoop/ThrottledLog.h>

#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <atomic>
#include <string>

namespace velotra::platform {
namespace {

// Counts forgetAll() calls; an instance that sees a new count starts afresh.
std::atomic<std::uint64_t>& throttledLogGeneration() {
    static std::atomic<std::uint64_t> g{0};
    return g;
}

}  // namespace

void ThrottledLog::forgetAll() {
    throttledLogGeneration().fetch_add(1);
}

bool ThrottledLog::write(std::string_view message) {
    const Clock::MonoTime now = RunLoop::main().clock()->monotonicNow();
    std::uint64_t before = 0;
    {
        std::lock_guard lock(mutex_);
        if (const auto g = throttledLogGeneration().load(); g != generation_) {
            generation_ = g;
            lastWritten_.reset();
            leftOut_ = 0;
        }
        // A clock that went back (another clock installed) counts as time passed.
        if (lastWritten_ && now >= *lastWritten_ && now - *lastWritten_ < interval_) {
            ++leftOut_;
            return false;
        }
        lastWritten_ = now;
        before = leftOut_;
        leftOut_ = 0;
    }
    // The log call runs after the lock is released, so a slow write does not block other threads
    // using this kind. A count of 3 taken under the lock becomes the suffix " (3 more like it not
    // logged)".
    if (before == 0) {
        log::write(message);
    } else {
        std::string line(message);
        line += " (" + std::to_string(before) + " more like it not logged)";
        log::write(line);
    }
    return true;
}

std::uint64_t ThrottledLog::leftOut() const {
    std::lock_guard lock(mutex_);
    return leftOut_;
}

}  // namespace velotra::platform
