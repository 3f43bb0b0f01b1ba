#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/RunLoop/Clock.h>

#include <cstdint>
#include <string>

namespace velotra::platform {

/// Calendar components, as a difference between two times or as a civil date.
struct VELOTRAPLATFORM_EXPORT DateComponents {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t weekOfMonth = 0;
    std::int64_t day = 0;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

/// The Gregorian calendar in a time zone of the zoneinfo database (read from
/// its files, not from the C++ locales): civil dates and differences.
class VELOTRAPLATFORM_EXPORT Calendar {
public:
    /// The zone's offset from UTC at `time`, in seconds. "UTC", an unknown
    /// zone or a name that is not a zone name gives 0.
    static std::int64_t utcOffset(Clock::WallTime time, const std::string& timeZone);

    /// The civil date and time at `time` in the zone (weekOfMonth left 0).
    static DateComponents civil(Clock::WallTime time, const std::string& timeZone);

    /// components:fromDate:toDate: for year, month, week of month, day, hour,
    /// minute and second: whole years first, then months, weeks, days (on the
    /// civil dates of the zone; a month added to the 31st ends on the last day
    /// of a shorter month), then the rest of the time. Negative when `to` is earlier.
    static DateComponents difference(Clock::WallTime from, Clock::WallTime to, const std::string& timeZone);
};

}  // namespace velotra::platform
