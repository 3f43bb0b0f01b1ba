/*
 * Converts wall-clock times to civil dates and calendar differences in a zone read from the TZif
 * files under /usr/share/zoneinfo. zone() checks the name, then parses the file once and caches
 * the result in a map guarded by a mutex, a null result included. utcOffset binary-searches that
 * zone's transition times. civil adds the offset and splits local seconds into a date, using day
 * arithmetic on a year that starts in March. difference compares two civil dates by whole months
 * first, then by the seconds left over. A null zone, as for "UTC", "GMT" or any unreadable name,
 * means offset 0.
 */
#include <velotra/platform/UI/Calendar.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace velotra::platform {
namespace {

// One zone of the zoneinfo database: transition times and the offset after each.
struct Zone {
    // utcOffset's binary search needs these in ascending order, as TZif stores them; offsets runs
    // parallel, one entry per transition.
    std::vector<std::int64_t> transitions;
    std::vector<std::int32_t> offsets;  // offset in force from transitions[i]
    // The offset before the first transition, and the only offset when there are no transitions.
    std::int32_t initial = 0;
};

// Accepts only a relative name of at most 128 characters, with no "..", made of letters, digits
// and / _ - +. Example: "../../etc/passwd" fails on the "..", while "Asia/Tokyo" passes.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name.front() == '/' || name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+';
    });
}

// Reads `bytes` bytes big-endian from d[at], with no bounds check, so callers check sizes first. A
// 4-byte value is sign-extended through int32 so negative 32-bit times and offsets stay negative;
// bytes FF FF FF FF give -1.
std::int64_t be(const std::vector<unsigned char>& d, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | d[at + static_cast<std::size_t>(i)];
    if (bytes == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<std::int64_t>(v);
}

// Reads a TZif file: the 64-bit block of version 2 and later, else the 32-bit one.
std::shared_ptr<Zone> parse(const std::vector<unsigned char>& d) {
    // Checks the magic and the 44-byte header size at `at`, then reads the six big-endian 32-bit
    // counts that start 20 bytes in.
    auto header = [&](std::size_t at, std::size_t counts[6]) {
        if (at + 44 > d.size() || d[at] != 'T' || d[at + 1] != 'Z' || d[at + 2] != 'i' || d[at + 3] != 'f') return false;
        for (int i = 0; i < 6; ++i) counts[i] = static_cast<std::size_t>(be(d, at + 20 + 4 * static_cast<std::size_t>(i), 4));
        return true;
    };
    std::size_t c[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    if (!header(0, c)) return nullptr;
    int timeBytes = 4;
    std::size_t at = 44;
    // Version '2' or later: skips the whole 32-bit data block, whose size is the sum of its
    // sections, and reads the second header after it. Example: timecnt 10, typecnt 3, charcnt 8,
    // no leaps, 3 std and 3 UT flags give 40+10+18+8+0+3+3 = 82, so the second header is at 126
    // and its data at 170.
    if (d[4] >= '2') {
        std::size_t v1 = c[3] * 4 + c[3] + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0];
        if (!header(44 + v1, c)) return nullptr;
        at = 44 + v1 + 44;
        timeBytes = 8;
    }
    std::size_t timecnt = c[3], typecnt = c[4];
    // Rejects a zone with no types, and any file too short for the transition times, their
    // one-byte type indices and the 6-byte type records; later sections are never read.
    if (typecnt == 0 || at + timecnt * (static_cast<std::size_t>(timeBytes) + 1) + typecnt * 6 > d.size()) return nullptr;
    auto zone = std::make_shared<Zone>();
    std::vector<std::uint8_t> indices(timecnt);
    for (std::size_t i = 0; i < timecnt; ++i) zone->transitions.push_back(be(d, at + i * static_cast<std::size_t>(timeBytes), timeBytes));
    std::size_t idx = at + timecnt * static_cast<std::size_t>(timeBytes);
    for (std::size_t i = 0; i < timecnt; ++i) indices[i] = d[idx + i];
    std::size_t types = idx + timecnt;
    std::vector<std::int32_t> typeOffsets(typecnt);
    std::vector<bool> typeDst(typecnt);
    for (std::size_t i = 0; i < typecnt; ++i) {
        typeOffsets[i] = static_cast<std::int32_t>(be(d, types + i * 6, 4));
        typeDst[i] = d[types + i * 6 + 4] != 0;
    }
    // A type index past the last type is clamped to the last one instead of reading out of range.
    for (std::size_t i = 0; i < timecnt; ++i) zone->offsets.push_back(typeOffsets[std::min<std::size_t>(indices[i], typecnt - 1)]);
    // Before the first transition the first non-DST type applies; type 0 is used when every type
    // is DST.
    zone->initial = typeOffsets[0];
    for (std::size_t i = 0; i < typecnt; ++i)
        if (!typeDst[i]) {
            zone->initial = typeOffsets[i];
            break;
        }
    return zone;
}

std::shared_ptr<Zone> zone(const std::string& name) {
    // The cache and its lock are function-local statics shared by every caller; validation runs
    // before locking because it touches no shared state.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Zone>> zones;
    // UTC and GMT are never read from files; the null result makes utcOffset return 0.
    if (!validName(name) || name == "UTC" || name == "GMT") return nullptr;
    std::lock_guard lock(mutex);
    if (auto it = zones.find(name); it != zones.end()) return it->second;
    std::ifstream in("/usr/share/zoneinfo/" + name, std::ios::binary);
    std::shared_ptr<Zone> parsed;
    if (in) {
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        parsed = parse(bytes);
    }
    // Failures are cached as null too, so a missing or bad zone file is not reopened on each call.
    zones[name] = parsed;
    return parsed;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Counts years from March so the leap day falls at the year's end; 146097 is the number of
    // days in a 400-year Gregorian cycle. Example: 1970-01-01 gives y 1969, era 4, yoe 369, doy
    // 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: finds the era, the year of the era and the March-based day of the
// year, then the month and day. January and February move the year forward by one because they end
// the March-based year.
void civilFromDays(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

// m must be 1..12; February has 29 days in Gregorian leap years.
std::int64_t daysInMonth(std::int64_t y, std::int64_t m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// Floors to whole seconds. duration_cast truncates toward zero, so a negative time with a
// fractional part loses one more second. Example: -1.5 s gives -1 - 1 = -2.
std::int64_t seconds(Clock::WallTime t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count() -
           (t.time_since_epoch() < Clock::WallTime::duration::zero() &&
                    t.time_since_epoch() % std::chrono::seconds(1) != Clock::WallTime::duration::zero()
                ? 1
                : 0);
}

// Local seconds of a civil date-time (no zone).
std::int64_t localSeconds(const DateComponents& c) {
    // Treats the date as if it were UTC, giving a linear count that can compare and subtract civil
    // date-times taken in one zone.
    return daysFromCivil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

// Adds whole months, using floor division for negative totals, and clamps the day to the target
// month's length. Example: 2026-01-31 plus 1 gives total 24313, so year 2026, month 2, day min(31,
// 28) = 28.
DateComponents addMonths(DateComponents c, std::int64_t months) {
    std::int64_t total = c.year * 12 + (c.month - 1) + months;
    c.year = total >= 0 ? total / 12 : (total - 11) / 12;
    c.month = total - c.year * 12 + 1;
    c.day = std::min(c.day, daysInMonth(c.year, c.month));
    return c;
}

}  // namespace

// upper_bound finds the first transition after t, so the transition before it is in force. A t
// before every transition, or a zone with no transitions, gets the initial offset. Example: with
// transitions {100, 200}, t 150 gives offsets[0] and t 200 gives offsets[1].
std::int64_t Calendar::utcOffset(Clock::WallTime time, const std::string& timeZone) {
    auto z = zone(timeZone);
    if (!z) return 0;
    std::int64_t t = seconds(time);
    auto it = std::upper_bound(z->transitions.begin(), z->transitions.end(), t);
    if (it == z->transitions.begin()) return z->initial;
    return z->offsets[static_cast<std::size_t>(it - z->transitions.begin() - 1)];
}

DateComponents Calendar::civil(Clock::WallTime time, const std::string& timeZone) {
    std::int64_t local = seconds(time) + utcOffset(time, timeZone);
    // Floor division keeps rest in 0..86399 for times before 1970. Example: local -1 gives day -1
    // and rest 86399, which is 1969-12-31 23:59:59.
    std::int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    std::int64_t rest = local - days * 86400;
    DateComponents c;
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = rest / 3600;
    c.minute = rest % 3600 / 60;
    c.second = rest % 60;
    return c;
}

DateComponents Calendar::difference(Clock::WallTime from, Clock::WallTime to, const std::string& timeZone) {
    // A `from` later than `to` is handled by swapping the two and negating every field.
    if (to < from) {
        DateComponents d = difference(to, from, timeZone);
        return DateComponents{-d.year, -d.month, -d.weekOfMonth, -d.day, -d.hour, -d.minute, -d.second};
    }
    DateComponents a = civil(from, timeZone);
    const std::int64_t end = localSeconds(civil(to, timeZone));
    // The month estimate from the calendar fields overshoots when the end's day or time of day is
    // earlier, so the loop lowers it until the added months land at or before end. Example:
    // 2026-01-31 12:00 to 02-28 11:00 estimates 1 month, but 02-28 12:00 is past the end, so
    // months is 0 and the rest is 27 days 23 hours.
    DateComponents out;
    // Whole months (years are twelve of them), counted from the start.
    std::int64_t months = (civil(to, timeZone).year - a.year) * 12 + (civil(to, timeZone).month - a.month);
    while (months > 0 && localSeconds(addMonths(a, months)) > end) --months;
    out.year = months / 12;
    out.month = months % 12;
    DateComponents after = addMonths(a, months);
    std::int64_t rest = end - localSeconds(after);
    // The rest is never negative here, because `after` lies at or before `end`. weekOfMonth takes
    // the whole weeks of the leftover days and day takes the remainder.
    std::int64_t days = rest / 86400;
    rest -= days * 86400;
    out.weekOfMonth = days / 7;
    out.day = days % 7;
    out.hour = rest / 3600;
    out.minute = rest % 3600 / 60;
    out.second = rest % 60;
    return out;
}

}  // namespace velotra::platform
