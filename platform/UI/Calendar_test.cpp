/*
 * Tests Calendar::difference in UTC over month ends, leap days and reversed order. Also tests zone
 * offsets read from zoneinfo files where the system has them, and names that must give offset 0.
 */
#include <velotra/platform/UI/Calendar.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace velotra::platform;

TEST(CalendarTest, DifferencesCountWholeUnitsFromTheLargest) {
    namespace chr = std::chrono;
    // Builds a UTC wall time from a Gregorian date and a time of day.
    auto at = [](int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0) {
        auto date = chr::sys_days(chr::year(y) / chr::month(m) / chr::day(d));
        return Clock::WallTime(date.time_since_epoch() + chr::hours(h) + chr::minutes(min) + chr::seconds(s));
    };
    struct Case {
        const char* name;
        Clock::WallTime from, to;
        DateComponents expected;
    };
    const Case cases[] = {
        {"90 minutes", at(2026, 1, 1, 10), at(2026, 1, 1, 11, 30), {0, 0, 0, 0, 1, 30, 0}},
        {"10 seconds", at(2026, 1, 1), at(2026, 1, 1, 0, 0, 10), {0, 0, 0, 0, 0, 0, 10}},
        {"8 days", at(2026, 3, 1), at(2026, 3, 9), {0, 0, 1, 1, 0, 0, 0}},
        {"month end", at(2026, 1, 31), at(2026, 2, 28), {0, 1, 0, 0, 0, 0, 0}},
        {"not yet a month", at(2026, 1, 31, 12), at(2026, 2, 28, 11), {0, 0, 3, 6, 23, 0, 0}},
        {"years", at(2024, 2, 29), at(2026, 3, 1), {2, 0, 0, 1, 0, 0, 0}},
        {"backwards", at(2026, 1, 1, 11, 30), at(2026, 1, 1, 10), {0, 0, 0, 0, -1, -30, 0}},
    };
    // "UTC" is not read from a zone file, so these differences use offset 0.
    for (const auto& c : cases) EXPECT_EQ(Calendar::difference(c.from, c.to, "UTC"), c.expected) << c.name;

    // Civil dates come from the zone's own offsets.
    if (std::filesystem::exists("/usr/share/zoneinfo/Asia/Tokyo")) {
        EXPECT_EQ(Calendar::utcOffset(at(2026, 6, 1), "Asia/Tokyo"), 9 * 3600);
        // 15:00 UTC plus 9 hours is 00:00 on the next day.
        EXPECT_EQ(Calendar::civil(at(2026, 6, 1, 15), "Asia/Tokyo").day, 2);
    }
    if (std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) {
        EXPECT_EQ(Calendar::utcOffset(at(2026, 1, 15), "Europe/Berlin"), 3600);
        EXPECT_EQ(Calendar::utcOffset(at(2026, 7, 15), "Europe/Berlin"), 7200);
    }
    // validName rejects this name for its "..", so no file is read and the offset is 0.
    EXPECT_EQ(Calendar::utcOffset(at(2026, 1, 1), "../../etc/passwd"), 0);
    EXPECT_EQ(Calendar::utcOffset(at(2026, 1, 1), "No/Such_Zone"), 0);
}
