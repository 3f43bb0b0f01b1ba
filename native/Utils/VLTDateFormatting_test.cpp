/*
 * Checks the unit timeAgo picks against a fixed now in a given zone, the default that uses the
 * kit's clock, and the way the zone moves month boundaries.
 */
#include <velotra/native/Utils/VLTDateFormatting.h>

#include <velotra/platform/Services/Services.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace velotra {
namespace {

using platform::Clock;

// Wall time of a UTC civil date.
Clock::WallTime utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    // Midnight of the civil day, plus the given time of day, gives an exact UTC wall time.
    const auto day = std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d));
    return Clock::WallTime(day.time_since_epoch() + std::chrono::hours(hh) + std::chrono::minutes(mm) +
                           std::chrono::seconds(ss));
}

TEST(VLTDateFormattingTest, PicksTheLargestWholeUnit) {
    const auto now = utc(2026, 3, 31, 12, 0, 0);
    struct Case {
        Clock::WallTime date;
        const char* zone;
        const char* expected;
    };
    // Only the largest unit counts: 90 minutes is "1 hour", 185 minutes is "3 hours" and 8 days is
    // "1 week". Six days has no whole week, so it reads in days. From March 1 at 00:30 to March 31
    // at 12:00 is 30 days and 11.5 hours, which is under a month and so reads "4 weeks".
    const Case cases[] = {
        {now - std::chrono::seconds(10), "UTC", "10 seconds ago"},
        {now - std::chrono::seconds(1), "UTC", "1 second ago"},
        {now, "UTC", "0 seconds ago"},
        {now + std::chrono::hours(2), "UTC", "0 seconds ago"},  // a clock ahead of ours
        {now - std::chrono::minutes(90), "UTC", "1 hour ago"},
        {now - std::chrono::minutes(185), "UTC", "3 hours ago"},
        {now - std::chrono::hours(24 * 8), "UTC", "1 week ago"},
        {now - std::chrono::hours(24 * 6), "UTC", "6 days ago"},
        {utc(2026, 2, 28, 12), "UTC", "1 month ago"},  // one calendar month, not 31 days
        {utc(2025, 3, 31, 12), "UTC", "1 year ago"},
        {utc(2024, 1, 1), "UTC", "2 years ago"},
        {utc(2026, 3, 1, 0, 30), "UTC", "4 weeks ago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(timeAgo(c.date, now, c.zone), c.expected);
    }
}

TEST(VLTDateFormattingTest, DefaultsToTheKitsClock) {
    // A manual clock makes now fixed, so two minutes back reads exactly "2 minutes ago".
    auto clock = testing::installManualClock();
    EXPECT_EQ(timeAgo(clock->now() - std::chrono::minutes(2)), "2 minutes ago");
}

TEST(VLTDateFormattingTest, MonthsEndWhereTheZoneSaysTheyEnd) {
    // The zone database is needed to resolve Asia/Tokyo, so without it the test skips rather than
    // fails.
    if (!std::filesystem::exists("/usr/share/zoneinfo/Asia/Tokyo")) GTEST_SKIP() << "no zoneinfo";
    // 2026-02-28 23:30 UTC is already March 1st in Tokyo: less than a month before March 31st there.
    const auto now = utc(2026, 3, 31, 12);
    EXPECT_EQ(timeAgo(utc(2026, 2, 28, 23, 30), now, "UTC"), "1 month ago");
    EXPECT_EQ(timeAgo(utc(2026, 2, 28, 23, 30), now, "Asia/Tokyo"), "4 weeks ago");
    // Once the device's zone is set to Tokyo, the one-argument form must agree with the explicit
    // Tokyo result above.
    platform::Services::device()->setTimeZoneName("Asia/Tokyo");
    auto clock = testing::installManualClock();
    clock->setWallTime(now);
    EXPECT_EQ(timeAgo(utc(2026, 2, 28, 23, 30)), "4 weeks ago");
}

}  // namespace
}  // namespace velotra
