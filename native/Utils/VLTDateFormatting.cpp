#include "native/Utils/VLTDateFormatting.h"

#include "core/Lib/Resource/MivoResource.h"
#include "platform/Services/Services.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <exception>
#include <tuple>

namespace velotra {
namespace {

// A wall-clock reading in a calendar: civil date and second of the day.
struct Civil {
    std::int64_t year = 1970;
    int month = 1;  // 1...12
    int day = 1;    // 1...31
    std::int64_t secondOfDay = 0;
};

bool operator>(const Civil& a, const Civil& b) {
    return std::tie(a.year, a.month, a.day, a.secondOfDay) > std::tie(b.year, b.month, b.day, b.secondOfDay);
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    Civil c;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2);
    return c;
}

int daysInMonth(std::int64_t y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

Civil civilFromSeconds(std::int64_t localSeconds) {
    std::int64_t days = localSeconds / 86400;
    std::int64_t rest = localSeconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    Civil c = civilFromDays(days);
    c.secondOfDay = rest;
    return c;
}

std::int64_t localSeconds(const Civil& c) { return daysFromCivil(c.year, c.month, c.day) * 86400 + c.secondOfDay; }

Civil toCivil(platform::Clock::WallTime t, std::optional<long> offset) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    if (offset) return civilFromSeconds(seconds + *offset);
    const std::time_t tt = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!::localtime_r(&tt, &tm)) return civilFromSeconds(seconds);
    return civilFromSeconds(seconds + tm.tm_gmtoff);
}

// The date `months` calendar months after `c`, its day kept within the month.
Civil addMonths(const Civil& c, std::int64_t months) {
    const std::int64_t total = c.year * 12 + (c.month - 1) + months;
    Civil out = c;
    out.year = total >= 0 ? total / 12 : (total - 11) / 12;
    out.month = static_cast<int>(total - out.year * 12) + 1;
    out.day = std::min(c.day, daysInMonth(out.year, out.month));
    return out;
}

std::string unitText(std::int64_t count, const char* unit) {
    std::string text = std::to_string(count) + " " + unit;
    if (count != 1) text += "s";
    return text;
}

}  // namespace

std::string timeAgo(platform::Clock::WallTime date, platform::Clock::WallTime now,
                    std::optional<long> utcOffsetSeconds) {
    try {
        std::string amount;
        if (date >= now) {
            amount = unitText(0, "second");
        } else {
            const Civil start = toCivil(date, utcOffsetSeconds);
            const Civil end = toCivil(now, utcOffsetSeconds);
            // Whole months first (years are twelve of them), then the rest in fixed units.
            std::int64_t months = (end.year - start.year) * 12 + (end.month - start.month);
            while (months > 0 && addMonths(start, months) > end) --months;
            months = std::max<std::int64_t>(months, 0);
            const std::int64_t rest = localSeconds(end) - localSeconds(addMonths(start, months));
            const std::int64_t years = months / 12;
            const std::int64_t days = rest / 86400;
            const std::int64_t weeks = days / 7;
            const std::int64_t hours = rest % 86400 / 3600;
            const std::int64_t minutes = rest % 3600 / 60;
            if (years >= 1)
                amount = unitText(years, "year");
            else if (months >= 1)
                amount = unitText(months, "month");
            else if (weeks >= 1)
                amount = unitText(weeks, "week");
            else if (days % 7 >= 1)
                amount = unitText(days % 7, "day");
            else if (hours >= 1)
                amount = unitText(hours, "hour");
            else if (minutes >= 1)
                amount = unitText(minutes, "minute");
            else
                amount = unitText(std::max<std::int64_t>(rest % 60, 0), "second");
        }
        std::string text = MivoResource::localizedString("%@ ago");
        const auto mark = text.find("%@");
        if (mark == std::string::npos) return text;
        return text.replace(mark, 2, amount);
    } catch (const std::exception&) {
        return "";
    }
}

std::string timeAgo(platform::Clock::WallTime date) {
    return timeAgo(date, platform::Services::clock()->now(), std::nullopt);
}

}  // namespace velotra
