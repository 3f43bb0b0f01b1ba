/*
 * Converts a clock's wall time into numbers since the Unix epoch and implements ManualClock. A
 * manual clock keeps wall and monotonic time under one mutex. advance() and advanceTo() move both
 * by the same amount, while setWallTime() moves only wall time.
 */
#include <velotra/platform/RunLoop/Clock.h>

namespace velotra::platform {

double Clock::secondsSince1970() const {
    return std::chrono::duration<double>(now().time_since_epoch()).count();
}

std::int64_t Clock::millisecondsSince1970() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
}

ManualClock::ManualClock() : ManualClock(WallTime(std::chrono::seconds(1767225600))) {}

ManualClock::ManualClock(WallTime start) : wall_(start), mono_(std::chrono::hours(24)) {}

Clock::WallTime ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

Clock::MonoTime ManualClock::monotonicNow() const {
    std::lock_guard lock(mutex_);
    return mono_;
}

void ManualClock::advance(Duration d) {
    // Zero or negative durations are ignored, so advance() never moves time backwards.
    if (d.count() <= 0) return;
    std::lock_guard lock(mutex_);
    wall_ += std::chrono::duration_cast<WallTime::duration>(d);
    mono_ += std::chrono::duration_cast<MonoTime::duration>(d);
}

void ManualClock::setWallTime(WallTime t) {
    std::lock_guard lock(mutex_);
    wall_ = t;
}

void ManualClock::advanceTo(MonoTime t) {
    std::lock_guard lock(mutex_);
    if (t <= mono_) return;
    // Wall time moves by the same delta as monotonic time: with monotonic time at 24h and t at 24h
    // plus 3s, wall time gains 3s.
    wall_ += std::chrono::duration_cast<WallTime::duration>(t - mono_);
    mono_ = t;
}

}  // namespace velotra::platform
