#pragma once

#include <velotra/platform/RunLoop/Clock.h>

#include <string>

namespace velotra {

/// `timeAgo` (dates, category Formatting): how long ago `date` was, in the
/// largest calendar unit that fits at least once - years, months, weeks,
/// days, hours, minutes, else seconds - in the full units style ("1 hour",
/// "3 weeks"), inside the localized text of "%@ ago". The unit's count only:
/// three hours and five minutes read as "3 hours ago". A date after now (a
/// skewed clock) reads as "0 seconds ago". Now is the kit's clock; the
/// calendar is the Gregorian one in the device's time zone.
std::string timeAgo(platform::Clock::WallTime date);

/// The same against a given now, in the calendar of the named time zone.
std::string timeAgo(platform::Clock::WallTime date, platform::Clock::WallTime now,
                                         const std::string& timeZone);

}  // namespace velotra
