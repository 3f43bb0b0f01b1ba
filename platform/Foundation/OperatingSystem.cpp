/*
 * Turns the device facility's version text into a major.minor.patch triple and compares it with a
 * wanted version; the text is read afresh on every call.
 */
#include "platform/Foundation/OperatingSystem.h"

#include "platform/Services/Services.h"

#include <limits>

namespace velotra::platform {

OperatingSystemVersion OperatingSystemVersion::parse(std::string_view text) {
    int parts[3] = {0, 0, 0};
    std::size_t i = 0;
    for (int& part : parts) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') break;
        long value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Digits beyond what an int can hold are still consumed but not added, so a huge
            // number stays below the int limit instead of overflowing.
            if (value < std::numeric_limits<int>::max() / 10) value = value * 10 + (text[i] - '0');
            ++i;
        }
        part = static_cast<int>(value);
        if (i >= text.size() || text[i] != '.') break;
        ++i;
    }
    return OperatingSystemVersion{parts[0], parts[1], parts[2]};
}

OperatingSystemVersion OperatingSystem::version() {
    return OperatingSystemVersion::parse(Services::device()->systemVersion());
}

bool OperatingSystem::isAtLeast(const OperatingSystemVersion& version) {
    return OperatingSystem::version() >= version;
}

}  // namespace velotra::platform
