#pragma once

#include <velotra/platform/RunLoop/Clock.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace velotra::testing {
class ThrottledLogTestAccess;
}

namespace velotra::platform {

/// One kind of always-written log line that outside input can repeat at will
/// (a page's messages, a page's calls to open a URL): written at most once per
/// interval of the main run loop's clock (monotonic time), so a
/// flood of a million messages writes a line a second, not a million lines.
/// A line written after some were left out says how many
/// (" (N more like it not logged)"). Each kind is one instance, usually a
/// function-local static at the line's one call site. Thread-safe; costs a
/// lock and a clock read per call.
class ThrottledLog {
public:
    static constexpr Clock::Duration kDefaultInterval = std::chrono::seconds(1);

    explicit ThrottledLog(Clock::Duration interval = kDefaultInterval) : interval_(interval) {}
    ThrottledLog(const ThrottledLog&) = delete;
    ThrottledLog& operator=(const ThrottledLog&) = delete;

    /// Writes the message (log::write) unless a line of this kind was written
    /// less than the interval ago; true when it wrote.
    bool write(std::string_view message);

    /// Lines left out since the last one written.
    std::uint64_t leftOut() const;

private:
    friend class testing::ThrottledLogTestAccess;
    /// Every instance forgets what it wrote and left out (tests).
    static void forgetAll();

    const Clock::Duration interval_;
    mutable std::mutex mutex_;
    std::optional<Clock::MonoTime> lastWritten_;
    std::uint64_t leftOut_ = 0;
    std::uint64_t generation_ = 0;  // forgetAll() calls seen
};

}  // namespace velotra::platform
