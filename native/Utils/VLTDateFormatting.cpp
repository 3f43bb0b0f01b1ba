/*
 * Reports elapsed time as one unit with its count. The calendar difference between date and now is
 * checked from years down to seconds, and the first unit reaching one is spelled out. That text
 * replaces the %@ mark in the localized "ago" string. The one-argument form fills in the kit's
 * clock and the device's time zone.
 */
#include <velotra/native/Utils/VLTDateFormatting.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Calendar.h>

#include <exception>

namespace velotra {
namespace {

std::string unitText(std::int64_t count, const char* unit) {
    std::string text = std::to_string(count) + " " + unit;
    // Every count except 1 takes the plural, so zero reads "0 seconds".
    if (count != 1) text += "s";
    return text;
}

}  // namespace

std::string timeAgo(platform::Clock::WallTime date, platform::Clock::WallTime now, const std::string& timeZone) {
    try {
        std::string amount;
        // A date at or after now never reaches the calendar; for example, two hours ahead gives "0
        // seconds".
        if (date >= now) {
            amount = unitText(0, "second");
        } else {
            const auto d = platform::Calendar::difference(date, now, timeZone);
            if (d.year >= 1)
                amount = unitText(d.year, "year");
            else if (d.month >= 1)
                amount = unitText(d.month, "month");
            else if (d.weekOfMonth >= 1)
                amount = unitText(d.weekOfMonth, "week");
            else if (d.day >= 1)
                amount = unitText(d.day, "day");
            else if (d.hour >= 1)
                amount = unitText(d.hour, "hour");
            else if (d.minute >= 1)
                amount = unitText(d.minute, "minute");
            else
                amount = unitText(d.second > 0 ? d.second : 0, "second");
        }
        std::string text = MivoResource::localizedString("%@ ago");
        const auto mark = text.find("%@");
        // A localized text without the %@ mark is returned as it is, and the amount is dropped.
        if (mark == std::string::npos) return text;
        return text.replace(mark, 2, amount);
    } catch (const std::exception&) {
        return "";
    }
}

std::string timeAgo(platform::Clock::WallTime date) {
    return timeAgo(date, platform::Services::clock()->now(), platform::Services::device()->timeZoneName());
}

}  // namespace velotra
