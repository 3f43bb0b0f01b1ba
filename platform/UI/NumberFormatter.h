#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velotra::platform {

/// Decimal numbers as a locale writes them, from a table of our own (it does
/// not depend on the C++ locales installed on the machine): the grouping and
/// decimal separators of the locale identifier's language ("de_DE" and "de-DE"
/// alike; a few regions differ, such as "de_CH"); English for unknown ones.
class VELOTRAPLATFORM_EXPORT NumberFormatter {
public:
    struct Symbols {
        std::string group;
        std::string decimal;
        /// Groups only numbers with at least this many digits before the
        /// group separator would go (Spanish and Polish write "1234", "12 345").
        int minimumGroupingDigits = 1;
    };

    static Symbols symbols(std::string_view localeIdentifier);

    /// The decimal style with grouping: "1,234,567" in "en_US", "1.234.567" in "de_DE".
    static std::string decimalString(std::int64_t value, std::string_view localeIdentifier);
    /// Rounded half to even to at most `maximumFractionDigits` digits; trailing
    /// zeros dropped. NaN gives "NaN", infinities "∞" and "-∞".
    static std::string decimalString(double value, std::string_view localeIdentifier, int maximumFractionDigits = 3);
};

}  // namespace velotra::platform
