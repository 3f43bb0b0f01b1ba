#include "native/Utils/VLTDateFormatting.h"

#include "platform/Services/Services.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace velotra {
namespace {

using platform::Clock;

// Wall time of a UTC civil date.
Clock::WallTime utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    const auto day = std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d));
    return Clock::WallTime(day.time_since_epoch() + std::chrono::hours(hh) + std::chrono::minutes(mm) +
                           std::chrono::seconds(ss));
}

TEST(VLTDateFormattingTest, PicksTheLargestWholeUnit) {
    const auto now = utc(2026, 3, 31, 12, 0, 0);
    struct Case {
        Clock::WallTime date;
        std::optional<long> offset;
        const char* expected;
    };
    const Case cases[] = {
        {now - std::chrono::seconds(10), 0, "10 seconds ago"},
        {now - std::chrono::seconds(1), 0, "1 second ago"},
        {now, 0, "0 seconds ago"},
        {now + std::chrono::hours(2), 0, "0 seconds ago"},  // a clock ahead of ours
        {now - std::chrono::minutes(90), 0, "1 hour ago"},
        {now - std::chrono::minutes(185), 0, "3 hours ago"},
        {now - std::chrono::hours(24 * 8), 0, "1 week ago"},
        {now - std::chrono::hours(24 * 6), 0, "6 days ago"},
        {utc(2026, 2, 28, 12), 0, "1 month ago"},        // one calendar month, not 31 days
        {utc(2025, 3, 31, 12), 0, "1 year ago"},
        {utc(2024, 1, 1), 0, "2 years ago"},
        // Month boundaries fall where the calendar's zone puts them.
        {utc(2026, 3, 30, 23, 30), 12 * 3600, "12 hours ago"},
        {utc(2026, 3, 1, 0, 30), 0, "4 weeks ago"},
        {utc(2026, 3, 1, 0, 30), -3600, "1 month ago"},  // 2026-02-28 23:30 local to 03-31 11:00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(timeAgo(c.date, now, c.offset), c.expected);
    }
}

TEST(VLTDateFormattingTest, DefaultsToTheKitsClock) {
    auto clock = testing::installManualClock();
    EXPECT_EQ(timeAgo(clock->now() - std::chrono::minutes(2)), "2 minutes ago");
}

}  // namespace
}  // namespace velotra
