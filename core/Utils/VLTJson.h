#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Json.h>

#include <cstddef>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotra {

/// The lenient readers every model parser goes through. Each reads one key of
/// a JSON object (anything that is not an object reads as absent).
/// Absent or null gives nil, 0, 0.0 or false; a value of the wrong kind never
/// reaches a typed field and counts as absent.
namespace json {

/// Text: a string as it is; a number becomes its decimal text (ids that arrive
/// as numbers); booleans, objects and arrays count as absent.
VELOTRA_EXPORT std::optional<std::string> readString(const Json& object, std::string_view key);

/// Signed integers: numbers (fractions truncated toward zero), numeric text
/// ("42", "-3", "2.5", "1e3"; decimal only, surrounding spaces allowed, no hex,
/// "inf" or "nan") and booleans (1/0); out-of-range values saturate; anything
/// else gives 0.
VELOTRA_EXPORT std::int64_t readInt64(const Json& object, std::string_view key);
VELOTRA_EXPORT std::int32_t readInt32(const Json& object, std::string_view key);

/// As readInt64, but nil when the key is absent, null or holds no number
/// (for values that must be present).
VELOTRA_EXPORT std::optional<std::int64_t> readOptionalInt64(const Json& object, std::string_view key);

/// Unsigned integers: as the signed ones, but a negative value becomes 0.
VELOTRA_EXPORT std::uint64_t readUInt64(const Json& object, std::string_view key);
VELOTRA_EXPORT std::uint32_t readUInt32(const Json& object, std::string_view key);

/// As readUInt64, but nil when the key is absent, null or holds no number
/// (for fields whose default is not 0).
VELOTRA_EXPORT std::optional<std::uint64_t> readOptionalUInt64(const Json& object, std::string_view key);

/// Floating point: numbers, numeric text and booleans; anything else 0.0.
/// Values beyond the type's range saturate to its largest finite value.
VELOTRA_EXPORT double readDouble(const Json& object, std::string_view key);
VELOTRA_EXPORT float readFloat(const Json& object, std::string_view key);

/// Boolean: true/false, numbers (non-zero is true), text "true"/"false"/"yes"/"no"
/// (any case) or numeric text (non-zero is true); anything else false.
VELOTRA_EXPORT bool readBool(const Json& object, std::string_view key);

/// Whether the key is present with a non-null value.
VELOTRA_EXPORT bool has(const Json& object, std::string_view key);

/// A nested object or array, or nullptr when absent or of another kind.
VELOTRA_EXPORT const Json* readObject(const Json& object, std::string_view key);
VELOTRA_EXPORT const Json* readArray(const Json& object, std::string_view key);

/// The deepest nesting that a model copies out of a reply: copying, comparing
/// and printing JSON recurse once per level, so deeper values are refused.
inline constexpr std::size_t kMaxCopyDepth = 64;

/// Whether `value` nests containers more than `limit` levels deep (walks
/// without recursion).
using platform::nestsDeeperThan;

/// A copy of the nested object under `key` (models' "extra"): an empty object
/// when absent, of another kind, or nested deeper than kMaxCopyDepth.
VELOTRA_EXPORT Json readObjectCopy(const Json& object, std::string_view key);

/// A list of texts: only the array's strings are kept (URL lists); anything
/// but an array gives an empty list.
VELOTRA_EXPORT std::vector<std::string> readStringList(const Json& object, std::string_view key);

/// A nested object under `key`, or an empty object when absent or of another
/// kind (nested models are made even from an absent key). The reference stays
/// valid as long as `object` does.
VELOTRA_EXPORT const Json& readObjectOrEmpty(const Json& object, std::string_view key);

/// A double converted to the integer type T, truncated toward zero; values
/// beyond T's range (infinities included) saturate at its bounds, a negative
/// value gives 0 for an unsigned T, and NaN gives 0. The one conversion for
/// every server number that lands in an integer.
template <std::integral T>
constexpr T saturatingCast(double value) noexcept {
    if (value != value) return 0;  // NaN
    // 2^digits: one past T's largest value, exactly representable as a double.
    constexpr double kPastMax = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    constexpr double kMin = static_cast<double>(std::numeric_limits<T>::min());
    if (value >= kPastMax) return std::numeric_limits<T>::max();
    if (value <= kMin) return std::numeric_limits<T>::min();
    return static_cast<T>(value);
}

/// Value conversions used by the readers, for values already in hand.
VELOTRA_EXPORT std::optional<std::string> asString(const Json& value);
VELOTRA_EXPORT std::int64_t asInt64(const Json& value);
VELOTRA_EXPORT std::uint64_t asUInt64(const Json& value);
VELOTRA_EXPORT double asDouble(const Json& value);
VELOTRA_EXPORT bool asBool(const Json& value);
/// A double narrowed to float, saturating at the float range (NaN gives 0).
VELOTRA_EXPORT float asFloat(double value);

/// Removes null-valued keys from every object, at every depth (arrays are
/// walked; null array elements stay).
VELOTRA_EXPORT void removeNulls(Json& value);

}  // namespace json
}  // namespace velotra
