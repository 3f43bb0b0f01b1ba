/*
 * Formats integers and doubles as decimal text with a locale's grouping and decimal separators.
 * symbols() parses the identifier with lowerLanguage and picks separators and a grouping minimum
 * from fixed rules. Both decimalString overloads turn the number into a plain digit string, pass
 * its whole part to group(), and add the sign and any fraction.
 */
#include <velotra/platform/UI/NumberFormatter.h>

#include <cmath>
#include <cstdio>
#include <set>

namespace velotra::platform {
namespace {

// Reads the first subtag, lowercased, up to '_', '-', '.' or '@'. When region is given and that
// subtag ends at '_' or '-', the next subtag is uppercased and appended to it. For example
// "en_US.UTF-8" gives "en" and region "US", "es-419" gives "es" and "419", and an empty id gives
// two empty strings.
std::string lowerLanguage(std::string_view id, std::string* region) {
    std::string language;
    std::size_t i = 0;
    for (; i < id.size() && id[i] != '_' && id[i] != '-' && id[i] != '.' && id[i] != '@'; ++i)
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(id[i])));
    if (region && i < id.size() && (id[i] == '_' || id[i] == '-')) {
        for (++i; i < id.size() && id[i] != '_' && id[i] != '-' && id[i] != '.' && id[i] != '@'; ++i)
            *region += static_cast<char>(std::toupper(static_cast<unsigned char>(id[i])));
    }
    return language;
}

// Inserts the separator every three digits from the right and skips short numbers. With a minimum
// of 1, "1234" becomes "1,234"; with 2 it stays "1234", since 4 < 3 + 2. With 2, "12345" has lead
// 2 and becomes "12.345". Expects digits only, with no sign.
std::string group(std::string digits, const NumberFormatter::Symbols& s) {
    if (digits.size() < 4 || static_cast<int>(digits.size()) < 3 + s.minimumGroupingDigits) return digits;
    std::string out;
    int lead = static_cast<int>(digits.size() % 3);
    if (lead == 0) lead = 3;
    out.append(digits, 0, static_cast<std::size_t>(lead));
    for (std::size_t i = static_cast<std::size_t>(lead); i < digits.size(); i += 3) {
        out += s.group;
        out.append(digits, i, 3);
    }
    return out;
}

}  // namespace

NumberFormatter::Symbols NumberFormatter::symbols(std::string_view localeIdentifier) {
    static const std::set<std::string> dotGroup = {"de", "es", "it", "nl", "pt", "id", "tr", "da", "el",
                                                   "ro", "hr", "sl", "sr", "vi", "ca", "is"};
    static const std::set<std::string> spaceGroup = {"ru", "pl", "cs", "sk", "uk", "sv", "nb", "no", "nn",
                                                     "fi", "hu", "bg", "lt", "lv", "et", "be", "kk"};
    std::string region;
    std::string language = lowerLanguage(localeIdentifier, &region);
    const std::string nbsp = "\u00A0";
    // Region and single-language rules sit above the set lookups, since "es", "pt" and "pl" also
    // appear in those sets with a different minimum or separator.
    if (language == "de" && (region == "CH" || region == "LI")) return {"\u2019", ".", 1};
    if (language == "fr") return {region == "CH" ? "\u2019" : "\u202F", region == "CH" ? "." : ",", 1};
    if (language == "es" && (region == "MX" || region == "US" || region == "419")) return {",", ".", 1};
    if (language == "pt" && region == "PT") return {nbsp, ",", 2};
    if (language == "es") return {".", ",", 2};
    if (language == "pl") return {nbsp, ",", 2};
    if (dotGroup.count(language)) return {".", ",", 1};
    if (spaceGroup.count(language)) return {nbsp, ",", 1};
    // Any language not matched, including an empty one, gets "," for groups and "." for decimals.
    return {",", ".", 1};
}

std::string NumberFormatter::decimalString(std::int64_t value, std::string_view localeIdentifier) {
    Symbols s = symbols(localeIdentifier);
    bool negative = value < 0;
    // The magnitude as unsigned, so the smallest value has one too.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string out = group(std::to_string(magnitude), s);
    return negative ? "-" + out : out;
}

std::string NumberFormatter::decimalString(double value, std::string_view localeIdentifier, int maximumFractionDigits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-\u221E" : "\u221E";
    Symbols s = symbols(localeIdentifier);
    // Clamped to 0...15 fraction digits; a negative count means 0.
    int digits = maximumFractionDigits < 0 ? 0 : (maximumFractionDigits > 15 ? 15 : maximumFractionDigits);
    double scaled = std::nearbyint(value * std::pow(10.0, digits));  // half to even in the default rounding mode
    char buf[512];
    // The scaled whole number is printed without a sign; a finite double has at most 309 integer
    // digits, which fits the buffer.
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(scaled));
    std::string all = buf;
    // Pads so there is at least one whole digit. For example, 0.125 with 2 digits scales to 12.5
    // and rounds to 12, and "12" becomes "012", so whole is "0" and fraction is "12".
    if (all.size() <= static_cast<std::size_t>(digits)) all.insert(0, static_cast<std::size_t>(digits) + 1 - all.size(), '0');
    std::string whole = all.substr(0, all.size() - static_cast<std::size_t>(digits));
    std::string fraction = all.substr(all.size() - static_cast<std::size_t>(digits));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string out = group(whole, s);
    if (!fraction.empty()) out += s.decimal + fraction;
    // A value that rounds to zero, such as -0.0004 with 3 digits, leaves scaled at -0 and is
    // written "0" with no sign.
    bool negative = scaled < 0 || (scaled == 0 && std::signbit(value) && !fraction.empty());
    return negative && out != "0" ? "-" + out : out;
}

}  // namespace velotra::platform
