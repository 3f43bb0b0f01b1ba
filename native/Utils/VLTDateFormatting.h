#pragma once

#include <VelotraNativeExport.h>

#include "platform/RunLoop/Clock.h"

#include <optional>
#include <string>

namespace velotra {

/// `timeAgo` (dates, category Formatting): how long ago `date` was, in the
/// largest calendar unit that fits at least once - years, months, weeks,
/// days, hours, minutes, else seconds - in the full units style ("1 hour",
/// "3 weeks"), inside the localized text of "%@ ago". The unit's count only:
/// three hours and five minutes read as "3 hours ago". A date after now (a
/// skewed clock) reads as "0 seconds ago". Now is the kit's clock; the
/// calendar is the system's local time.
VELOTRANATIVE_EXPORT std::string timeAgo(platform::Clock::WallTime date);

/// The same against a given now, with a calendar at a fixed offset from UTC
/// (seconds east); no offset means the system's local time.
VELOTRANATIVE_EXPORT std::string timeAgo(platform::Clock::WallTime date, platform::Clock::WallTime now,
                                         std::optional<long> utcOffsetSeconds);

}  // namespace velotra
