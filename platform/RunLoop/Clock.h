#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace velotra::platform {

/// Time source of the kit. Every time-driven behaviour reads it: wall time for
/// timestamps, monotonic time for timers. Tests swap in a ManualClock.
class VELOTRAPLATFORM_EXPORT Clock {
public:
    using WallTime = std::chrono::system_clock::time_point;
    using MonoTime = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;
    virtual WallTime now() const = 0;
    virtual MonoTime monotonicNow() const = 0;
    /// True for a clock that only moves when told to (tests).
    virtual bool isManual() const { return false; }

    /// Wall time as seconds since 1970 (fractional).
    double secondsSince1970() const;
    /// Wall time as whole milliseconds since 1970, 64-bit.
    std::int64_t millisecondsSince1970() const;
};

class VELOTRAPLATFORM_EXPORT SystemClock final : public Clock {
public:
    WallTime now() const override { return std::chrono::system_clock::now(); }
    MonoTime monotonicNow() const override { return std::chrono::steady_clock::now(); }
};

/// A clock that stands still until advanced. Wall and monotonic time move together.
/// Use testing::advanceClock() to move it and fire due timers in order.
class VELOTRAPLATFORM_EXPORT ManualClock final : public Clock {
public:
    /// Starts at 2026-01-01T00:00:00Z unless given another wall time.
    ManualClock();
    explicit ManualClock(WallTime start);

    WallTime now() const override;
    MonoTime monotonicNow() const override;
    bool isManual() const override { return true; }

    void advance(Duration d);
    void setWallTime(WallTime t);
    /// Moves monotonic (and wall) time forward to `t`; never backwards.
    void advanceTo(MonoTime t);

private:
    mutable std::mutex mutex_;
    WallTime wall_;
    MonoTime mono_;
};

/// Seconds as a clock duration.
inline Clock::Duration seconds(double s) {
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(s));
}

}  // namespace velotra::platform
