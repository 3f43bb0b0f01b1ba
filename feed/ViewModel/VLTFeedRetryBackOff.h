#pragma once

#include <velotra/platform/RunLoop/Clock.h>

#include <algorithm>
#include <cmath>

namespace velotra {

/// How long a feed list waits before it asks again for a load that came back
/// without a page: kFirstSeconds after the first such load, doubling with
/// each further one in a row, never more than kMaxSeconds. A stored page ends
/// it. A value on the monotonic clock; main thread only, as its lists.
class VLTFeedRetryBackOff {
public:
    static constexpr double kFirstSeconds = 1;
    static constexpr double kMaxSeconds = 60;

    /// The wait after `failures` loads in a row without a page (none: 0).
    static double seconds(int failures) {
        if (failures <= 0) return 0;
        return std::min(kMaxSeconds, kFirstSeconds * std::pow(2.0, std::min(failures - 1, 30)));
    }

    /// A load came back without a page at `now`.
    void failed(platform::Clock::MonoTime now) {
        ++failures_;
        until_ = now + platform::seconds(seconds(failures_));
    }
    /// A page was stored: the next failure waits kFirstSeconds again.
    void succeeded() { failures_ = 0; }

    int failures() const { return failures_; }
    /// How long a load asked for at `now` still has to wait (zero: none).
    platform::Clock::Duration remaining(platform::Clock::MonoTime now) const {
        if (failures_ == 0 || now >= until_) return platform::Clock::Duration::zero();
        return until_ - now;
    }

private:
    int failures_ = 0;
    platform::Clock::MonoTime until_{};
};

}  // namespace velotra
