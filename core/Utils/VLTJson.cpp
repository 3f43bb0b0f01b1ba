/*
 * Reads values out of JSON objects leniently, coercing any scalar into a string, integer,
 * floating-point number or bool instead of failing. A missing key and a null value count as
 * absent, so the plain readers answer 0, false or nullopt for both. Numeric readers go through
 * find, then an as-function, then numeric. For strings, numeric calls parseText, which parses
 * strictly decimal text and saturates values too large for a double instead of rejecting them.
 * Narrower results are clamped from the 64-bit reads, and the object and array readers hand back
 * pointers into the given object.
 */
#include <velotra/core/Utils/VLTJson.h>

#include <charconv>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace velotra::json {
namespace {

// Returns a pointer into `object`, which is valid only while `object` is alive and unchanged. A
// null value is treated like a missing key, so has() answers false for it.
const Json* find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// The value as a double plus, for integers, the exact integer.
struct Numeric {
    // When ok is set, d always holds the value, and at most one of the two integer flags is set,
    // naming which exact integer field is valid.
    bool ok = false;
    bool isSignedInt = false;
    bool isUnsignedInt = false;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0.0;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Decimal text only: [space] [+|-] digits [. digits] [(e|E) [+|-] digits] [space],
// with at least one mantissa digit. No hex, no "inf" or "nan", whatever the locale.
bool parseText(const std::string& text, Numeric& n) {
    // Surrounding whitespace is trimmed before parsing, so " 42 " reads as 42.
    std::string_view s(text);
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::size_t i = 0;
    std::size_t intDigits = 0, intLeadingZeros = 0, fracLeadingZeros = 0;
    bool seenNonZero = false, isInteger = true;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        if (s[i] != '0') seenNonZero = true;
        else if (!seenNonZero) ++intLeadingZeros;
        ++intDigits;
        ++i;
    }
    std::size_t fracDigits = 0;
    if (i < s.size() && s[i] == '.') {
        isInteger = false;
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            if (s[i] != '0') seenNonZero = true;
            else if (!seenNonZero) ++fracLeadingZeros;
            ++fracDigits;
            ++i;
        }
    }
    // A sign or a dot on its own, with no digits, is rejected.
    if (intDigits + fracDigits == 0) return false;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        isInteger = false;
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
        std::size_t expDigits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            // Accumulation stops once the exponent passes 100000; any exponent that large already
            // overflows or underflows a double, and stopping keeps long long from overflowing.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
            ++expDigits;
            ++i;
        }
        // An "e" with no digits after it, as in "1e", rejects the text.
        if (expDigits == 0) return false;
        if (expNegative) exponent = -exponent;
    }
    // Any trailing character other than whitespace rejects the whole text, so "12px" is not a
    // number.
    if (i != s.size()) return false;

    if (isInteger) {
        // Exact whole numbers within 64 bits; beyond that the double path saturates.
        std::uint64_t magnitude = 0;
        // The sign has already been stripped, so the unsigned parse sees only digits.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
        if (ec == std::errc() && end == s.data() + s.size()) {
            constexpr std::uint64_t kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            if (!negative && magnitude <= kInt64Max) {
                n.ok = n.isSignedInt = true;
                n.i = static_cast<std::int64_t>(magnitude);
            } else if (!negative) {
                n.ok = n.isUnsignedInt = true;
                n.u = magnitude;
            } else if (magnitude <= kInt64Max + 1) {
                n.ok = n.isSignedInt = true;
                n.i = magnitude == kInt64Max + 1 ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(magnitude);
            }
            if (n.ok) {
                n.d = n.isUnsignedInt ? static_cast<double>(n.u) : static_cast<double>(n.i);
                return true;
            }
        }
    }
    double d = 0.0;
    // Integers beyond 64 bits also arrive here: "18446744073709551616" overflows from_chars for
    // uint64 and is read as the double 1.8446744073709552e19.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large saturates, too small is zero: the decimal magnitude decides.
        long long magnitude = !seenNonZero ? -1
                              : (intDigits > intLeadingZeros)
                                  ? static_cast<long long>(intDigits - intLeadingZeros) + exponent
                                  : -static_cast<long long>(fracLeadingZeros) + exponent;
        // The estimate is the count of significant integer digits plus the exponent. For "12e400"
        // that is 2 + 400, a positive result, so the value saturates. For "0.001e-400" it is -2 -
        // 400, a negative result, so the value becomes 0.
        d = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    } else if (ec != std::errc() || end != s.data() + s.size()) {
        return false;
    }
    // The sign is applied after this step, so "-1e400" ends up as the lowest double rather than as
    // infinity.
    if (!std::isfinite(d)) d = std::numeric_limits<double>::max();
    n.ok = true;
    n.d = negative ? -d : d;
    return true;
}

// A number held in memory can be infinite even though JSON text cannot express one; infinities are
// clamped to the finite extremes here.
double finiteOrSaturated(double d) {
    if (d == std::numeric_limits<double>::infinity()) return std::numeric_limits<double>::max();
    if (d == -std::numeric_limits<double>::infinity()) return std::numeric_limits<double>::lowest();
    return d;
}

Numeric numeric(const Json& v) {
    Numeric n;
    if (v.is_number_unsigned()) {
        n.ok = n.isUnsignedInt = true;
        n.u = v.get<std::uint64_t>();
        n.d = static_cast<double>(n.u);
    } else if (v.is_number_integer()) {
        n.ok = n.isSignedInt = true;
        n.i = v.get<std::int64_t>();
        n.d = static_cast<double>(n.i);
    } else if (v.is_number_float()) {
        n.d = finiteOrSaturated(v.get<double>());
        // Only NaN stays not-ok, and the readers turn that into 0.
        n.ok = !std::isnan(n.d);
    } else if (v.is_boolean()) {
        n.ok = n.isSignedInt = true;
        // Booleans count as the integers 1 and 0, so asInt64(true) is 1.
        n.i = v.get<bool>() ? 1 : 0;
        n.d = static_cast<double>(n.i);
    } else if (v.is_string()) {
        // A failed parse answers a Numeric with ok unset. Null, objects and arrays also stay
        // not-ok.
        if (!parseText(v.get_ref<const std::string&>(), n)) n = Numeric{};
    }
    return n;
}

template <class T>
T clampTo(std::int64_t v) {
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

}  // namespace

std::optional<std::string> asString(const Json& v) {
    // Strings are returned as they are, integers as decimal text, and bools, null, objects and
    // arrays give nullopt.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        // Whole numbers under 1e15 in magnitude print without a fraction: 3.0 gives "3".
        if (d == std::trunc(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
            return std::to_string(static_cast<std::int64_t>(d));
        }
        return v.dump();  // shortest round-trip form, independent of the locale
    }
    return std::nullopt;
}

std::int64_t asInt64(const Json& v) {
    Numeric n = numeric(v);
    if (!n.ok) return 0;
    if (n.isSignedInt) return n.i;
    // Unsigned values above int64's maximum clamp to that maximum instead of wrapping to a
    // negative number.
    if (n.isUnsignedInt) {
        return n.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(n.u);
    }
    // Fractional and out-of-range values go through saturatingCast: "42.9" parses to the double
    // 42.9 before the cast.
    return saturatingCast<std::int64_t>(n.d);
}

std::uint64_t asUInt64(const Json& v) {
    Numeric n = numeric(v);
    if (!n.ok) return 0;
    if (n.isUnsignedInt) return n.u;
    // Negative integers read as 0 rather than wrapping to a large unsigned value.
    if (n.isSignedInt) return n.i < 0 ? 0 : static_cast<std::uint64_t>(n.i);
    return saturatingCast<std::uint64_t>(n.d);
}

double asDouble(const Json& v) {
    Numeric n = numeric(v);
    return n.ok ? n.d : 0.0;
}

bool asBool(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return asDouble(v) != 0.0;
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // Lowercasing first lets "TRUE", "Yes" and "no" match.
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (s == "true" || s == "yes") return true;
        if (s == "false" || s == "no") return false;
        Numeric n = numeric(v);
        // Other text counts as true only when it parses to a nonzero number: "2" is true, while
        // "0.0" and "abc" are false.
        return n.ok && n.d != 0.0;
    }
    return false;
}

std::optional<std::string> readString(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    return v ? asString(*v) : std::nullopt;
}

std::int64_t readInt64(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    return v ? asInt64(*v) : 0;
}

std::optional<std::int64_t> readOptionalInt64(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    // Separates a missing, null or non-numeric value (nullopt) from a real 0. A bool still counts
    // as numeric and reads as 1 or 0.
    if (!v || !numeric(*v).ok) return std::nullopt;
    return asInt64(*v);
}

std::int32_t readInt32(const Json& object, std::string_view key) {
    // Clamping follows the 64-bit read, so "5000000000" gives INT32_MAX.
    return clampTo<std::int32_t>(readInt64(object, key));
}

std::uint64_t readUInt64(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    return v ? asUInt64(*v) : 0;
}

std::optional<std::uint64_t> readOptionalUInt64(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v || !numeric(*v).ok) return std::nullopt;
    return asUInt64(*v);
}

std::uint32_t readUInt32(const Json& object, std::string_view key) {
    std::uint64_t v = readUInt64(object, key);
    // Values above the uint32 range clamp to its maximum; negatives were already turned into 0 by
    // readUInt64.
    return v > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(v);
}

double readDouble(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    return v ? asDouble(*v) : 0.0;
}

float readFloat(const Json& object, std::string_view key) {
    return asFloat(readDouble(object, key));
}

float asFloat(double d) {
    // NaN becomes 0, values beyond float's range clamp to its extremes, and everything else rounds
    // to the nearest float.
    if (std::isnan(d)) return 0.0f;
    if (d >= static_cast<double>(std::numeric_limits<float>::max())) return std::numeric_limits<float>::max();
    if (d <= static_cast<double>(std::numeric_limits<float>::lowest())) return std::numeric_limits<float>::lowest();
    return static_cast<float>(d);
}

bool readBool(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    return v ? asBool(*v) : false;
}

bool has(const Json& object, std::string_view key) {
    return find(object, key) != nullptr;
}

const Json& readObjectOrEmpty(const Json& object, std::string_view key) {
    // A static empty object, so the returned reference stays valid after the call. Otherwise the
    // reference points into `object` and lives only as long as it does.
    static const Json empty = Json::object();
    const Json* v = readObject(object, key);
    return v ? *v : empty;
}

const Json* readObject(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    return v && v->is_object() ? v : nullptr;
}

const Json* readArray(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    return v && v->is_array() ? v : nullptr;
}

Json readObjectCopy(const Json& object, std::string_view key) {
    const Json* v = readObject(object, key);
    // A missing value, a value that is not an object, and an object nesting deeper than
    // kMaxCopyDepth all give an empty object rather than a copy.
    if (!v || nestsDeeperThan(*v, kMaxCopyDepth)) return Json::object();
    return *v;
}

std::vector<std::string> readStringList(const Json& object, std::string_view key) {
    std::vector<std::string> out;
    if (const Json* a = readArray(object, key)) {
        for (const auto& e : *a)
            if (e.is_string()) out.push_back(e.get<std::string>());
    }
    return out;
}

void removeNulls(Json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (it->is_null()) {
                // erase returns the next iterator, so the loop advances only when it keeps an
                // element.
                it = value.erase(it);
            } else {
                removeNulls(*it);
                ++it;
            }
        }
    } else if (value.is_array()) {
        // Nulls directly inside arrays are kept, because removing them would shift positions;
        // objects nested in arrays are still cleaned: {"a":null,"b":[null,{"c":null}]} becomes
        // {"b":[null,{}]}.
        for (auto& e : value) removeNulls(e);
    }
}

}  // namespace velotra::json
