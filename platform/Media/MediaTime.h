#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace velotra::platform {

/// A rational media time: value / timescale seconds. An invalid time (flags
/// without kValid) stands for "not known yet", e.g. the duration of an item
/// that is still loading; its seconds() is NaN.
struct VELOTRAPLATFORM_EXPORT MediaTime {
    static constexpr std::uint32_t kValid = 1;

    std::int64_t value = 0;
    std::int32_t timescale = 0;
    std::uint32_t flags = 0;
    std::int64_t epoch = 0;

    static constexpr MediaTime invalid() { return MediaTime{}; }
    static constexpr MediaTime zero() { return MediaTime{0, 1, kValid, 0}; }
    /// `seconds` at `timescale`, rounded to the nearest tick; NaN or an
    /// infinite value gives the invalid time.
    static MediaTime fromSeconds(double seconds, std::int32_t timescale) {
        if (!std::isfinite(seconds) || timescale <= 0) return invalid();
        const double ticks = std::round(seconds * timescale);
        if (ticks >= 9.2e18 || ticks <= -9.2e18) return invalid();
        return MediaTime{static_cast<std::int64_t>(ticks), timescale, kValid, 0};
    }

    bool isValid() const { return (flags & kValid) != 0 && timescale > 0; }
    /// The time in seconds; NaN when invalid.
    double seconds() const {
        return isValid() ? static_cast<double>(value) / timescale : std::numeric_limits<double>::quiet_NaN();
    }
};

}  // namespace velotra::platform
