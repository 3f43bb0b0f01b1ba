#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velotra {

/// How long the analytics module waits before it tries a failed service call
/// again (the upload, the app-info fetch): the normal delay after the first
/// failure, doubling with each further failure in a row, never more than
/// kMaxSeconds. A normal delay under one second counts as one second, so the
/// doubling always makes way. A success ends the back-off.
class MivoInsightRetryDelay {
public:
    /// The longest wait between two tries, in seconds.
    static constexpr std::int32_t kMaxSeconds = 3600;

    /// The wait after `failures` failures in a row (none: `normalSeconds`).
    static std::int32_t seconds(std::int32_t normalSeconds, int failures) {
        if (failures <= 0) return normalSeconds;
        const double start = std::max<double>(normalSeconds, 1);
        const double wait = start * std::pow(2.0, std::min(failures - 1, 31));
        return wait >= kMaxSeconds ? std::max(kMaxSeconds, normalSeconds) : static_cast<std::int32_t>(wait);
    }
};

}  // namespace velotra
