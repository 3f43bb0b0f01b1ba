/*
 * Checks the lenient JSON readers against tables of expected results. The main table stores each
 * kind of value under key "k" and checks every reader on it at once. Further tests cover
 * containers that are not objects, the optional unsigned reader, non-finite numbers built in code,
 * the nesting limit on copies, null removal, the object-or-empty reference, and saturatingCast at
 * exact type boundaries. Each row runs under SCOPED_TRACE, so a failure names the row it came
 * from.
 */
#include <velotra/core/Utils/VLTJson.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace velotra {
namespace {

using I64 = std::numeric_limits<std::int64_t>;
using I32 = std::numeric_limits<std::int32_t>;
using U64 = std::numeric_limits<std::uint64_t>;
using U32 = std::numeric_limits<std::uint32_t>;

// What every reader gives for one value stored under "k" (absent when `present` is false).
struct ReaderRow {
    // Label handed to SCOPED_TRACE, so a failing expectation names its row.
    const char* name;
    // When false the key is never inserted, so "absent" tests a missing key while "null" tests a
    // stored null.
    bool present;
    Json value;
    // Expected readString result: nullopt for null, booleans and containers, and otherwise the
    // exact text, spaces included.
    std::optional<std::string> text;
    std::int64_t i64;
    std::int32_t i32;
    std::uint64_t u64;
    std::uint32_t u32;
    // Compared with EXPECT_DOUBLE_EQ, so it must match to within a few units in the last place
    // rather than bit for bit.
    double d;
    bool b;
    std::vector<std::string> list;
    // Only whether readObject returns non-null is checked, not the pointed-to value; the same
    // holds for array.
    bool object;
    bool array;
};

// One row per kind of value, each read through all readers, so a change to one conversion rule
// shows up as a mismatch in a named row and column.
TEST(VLTJsonReaders, EveryKindOfValueThroughEveryReader) {
    // For example, "fraction" 2.75 truncates to 2 in every integer reader and reads true as
    // non-zero, while " -2.5e1 " parses as -25 but gives 0 to the unsigned readers. "beyond int32"
    // 5e9 keeps its value in 64 bits but saturates at I32::max and U32::max. "below int64 text"
    // -9223372036854775809 rounds to -2^63 as a double, so it still gives I64::min. "1e-999"
    // underflows to 0.0 and so reads false.
    const std::vector<ReaderRow> rows = {
        // name              present value            text        i64  i32  u64  u32  d      b      list   obj    arr
        {"absent",           false, nullptr,          {},          0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"null",             true,  nullptr,          {},          0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"integer",          true,  42,               "42",        42,  42,  42,  42,  42.0,  true,  {},    false, false},
        {"negative",         true,  -7,               "-7",        -7,  -7,  0,   0,   -7.0,  true,  {},    false, false},
        {"zero",             true,  0,                "0",         0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"fraction",         true,  2.75,             "2.75",      2,   2,   2,   2,   2.75,  true,  {},    false, false},
        {"negative fraction",true,  -2.75,            "-2.75",     -2,  -2,  0,   0,   -2.75, true,  {},    false, false},
        {"integral float",   true,  3.0,              "3",         3,   3,   3,   3,   3.0,   true,  {},    false, false},
        {"numeric text",     true,  "42",             "42",        42,  42,  42,  42,  42.0,  true,  {},    false, false},
        {"spaced exp text",  true,  " -2.5e1 ",       " -2.5e1 ",  -25, -25, 0,   0,   -25.0, true,  {},    false, false},
        {"plus text",        true,  "+8",             "+8",        8,   8,   8,   8,   8.0,   true,  {},    false, false},
        {"trailing dot",     true,  "5.",             "5.",        5,   5,   5,   5,   5.0,   true,  {},    false, false},
        {"zero text",        true,  "0",              "0",         0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"empty text",       true,  "",               "",          0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"word",             true,  "abc",            "abc",       0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"number then word", true,  "12abc",          "12abc",     0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"hex text",         true,  "0x10",           "0x10",      0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"inf text",         true,  "inf",            "inf",       0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"nan text",         true,  "nan",            "nan",       0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"true text",        true,  "TRUE",           "TRUE",      0,   0,   0,   0,   0.0,   true,  {},    false, false},
        {"no text",          true,  "no",             "no",        0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"true",             true,  true,             {},          1,   1,   1,   1,   1.0,   true,  {},    false, false},
        {"false",            true,  false,            {},          0,   0,   0,   0,   0.0,   false, {},    false, false},
        {"object",           true,  {{"a", 1}},       {},          0,   0,   0,   0,   0.0,   false, {},    true,  false},
        {"array",            true,  Json::array({"u", 1, nullptr, true, Json::object(), "v"}),
                                                      {},          0,   0,   0,   0,   0.0,   false, {"u", "v"}, false, true},
        // Saturation: out-of-range values stop at the type's bounds.
        {"uint64 max",       true,  U64::max(),       "18446744073709551615",
                                                                   I64::max(), I32::max(), U64::max(), U32::max(), 18446744073709551615.0, true, {}, false, false},
        {"int64 min",        true,  I64::min(),       "-9223372036854775808",
                                                                   I64::min(), I32::min(), 0, 0, -9223372036854775808.0, true, {}, false, false},
        {"beyond int32",     true,  5000000000LL,     "5000000000", 5000000000LL, I32::max(), 5000000000ULL, U32::max(), 5e9, true, {}, false, false},
        {"below int32",      true,  -5000000000LL,    "-5000000000", -5000000000LL, I32::min(), 0, 0, -5e9, true, {}, false, false},
        {"huge float",       true,  1e300,            "1e+300",    I64::max(), I32::max(), U64::max(), U32::max(), 1e300, true, {}, false, false},
        {"huge negative",    true,  -1e300,           "-1e+300",   I64::min(), I32::min(), 0, 0, -1e300, true, {}, false, false},
        {"huge text",        true,  "99999999999999999999", "99999999999999999999",
                                                                   I64::max(), I32::max(), U64::max(), U32::max(), 1e20, true, {}, false, false},
        {"uint64 max text",  true,  "18446744073709551615", "18446744073709551615",
                                                                   I64::max(), I32::max(), U64::max(), U32::max(), 18446744073709551615.0, true, {}, false, false},
        {"int64 min text",   true,  "-9223372036854775808", "-9223372036854775808",
                                                                   I64::min(), I32::min(), 0, 0, -9223372036854775808.0, true, {}, false, false},
        {"below int64 text", true,  "-9223372036854775809", "-9223372036854775809",
                                                                   I64::min(), I32::min(), 0, 0, -9223372036854775808.0, true, {}, false, false},
        {"overflow text",    true,  "-1e999",         "-1e999",    I64::min(), I32::min(), 0, 0, std::numeric_limits<double>::lowest(), true, {}, false, false},
        {"underflow text",   true,  "1e-999",         "1e-999",    0,   0,   0,   0,   0.0,   false, {},    false, false},
    };
    // A fresh object per row keeps one row's key from leaking into the next.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Json object = Json::object();
        // The "null" row stores an explicit null here, unlike "absent", which skips the
        // assignment.
        if (row.present) object["k"] = row.value;
        EXPECT_EQ(json::readString(object, "k"), row.text);
        EXPECT_EQ(json::readInt64(object, "k"), row.i64);
        EXPECT_EQ(json::readInt32(object, "k"), row.i32);
        EXPECT_EQ(json::readUInt64(object, "k"), row.u64);
        EXPECT_EQ(json::readUInt32(object, "k"), row.u32);
        EXPECT_DOUBLE_EQ(json::readDouble(object, "k"), row.d);
        EXPECT_EQ(json::readBool(object, "k"), row.b);
        EXPECT_EQ(json::readStringList(object, "k"), row.list);
        EXPECT_EQ(json::readObject(object, "k") != nullptr, row.object);
        EXPECT_EQ(json::readArray(object, "k") != nullptr, row.array);
        // has must be true only for a present, non-null value, whatever its kind.
        EXPECT_EQ(json::has(object, "k"), row.present && !row.value.is_null());
    }
}

// Null, a number, a string (even one spelling the key) and an array all read as if the key were
// missing, because only objects are looked into.
TEST(VLTJsonReaders, ContainerThatIsNoObjectReadsAsAbsent) {
    for (const Json& container : {Json(nullptr), Json(5), Json("k"), Json::array({1, 2})}) {
        EXPECT_FALSE(json::has(container, "k"));
        EXPECT_EQ(json::readString(container, "k"), std::nullopt);
        EXPECT_EQ(json::readInt64(container, "k"), 0);
        EXPECT_EQ(json::readObject(container, "k"), nullptr);
        EXPECT_TRUE(json::readStringList(container, "k").empty());
    }
}

// Absent, null, non-numeric text and containers give nullopt, whereas 0 stays 0. A negative -5
// clamps to 0 rather than nullopt, 1e30 saturates at U64::max, and true counts as 1.
TEST(VLTJsonReaders, OptionalUnsignedTellsNoNumberFromZero) {
    const std::vector<std::pair<Json, std::optional<std::uint64_t>>> cases = {
        {nullptr, std::nullopt},           {"abc", std::nullopt},  {Json::object(), std::nullopt},
        {Json::array(), std::nullopt},     {0, 0},                 {"120", 120},
        {-5, 0},                           {1e30, U64::max()},     {true, 1},
    };
    // A key that is missing altogether also gives nullopt.
    EXPECT_EQ(json::readOptionalUInt64(Json::object(), "ttl"), std::nullopt);
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.dump());
        // Wraps each case in a one-key object so the reader sees the value under "ttl".
        EXPECT_EQ(json::readOptionalUInt64(Json{{"ttl", value}}, "ttl"), expected);
    }
}

TEST(VLTJsonReaders, NonFiniteValuesNeverLeakIntoFields) {
    // Values built in code (not parsed) can hold infinities; parsed text cannot.
    const double inf = std::numeric_limits<double>::infinity();
    // The parser cannot yield infinities or NaN, so they are assigned directly here to reach the
    // non-finite branches.
    Json object{{"up", inf}, {"down", -inf}, {"nan", std::nan("")}, {"small", 1.5}, {"big", 1e300}};
    EXPECT_EQ(json::readDouble(object, "up"), std::numeric_limits<double>::max());
    EXPECT_EQ(json::readDouble(object, "down"), std::numeric_limits<double>::lowest());
    EXPECT_EQ(json::readDouble(object, "nan"), 0.0);
    // A non-finite number has no decimal text, so readString gives nullopt here, unlike the finite
    // numbers in the main table.
    EXPECT_EQ(json::readString(object, "up"), std::nullopt);
    EXPECT_EQ(json::readString(object, "nan"), std::nullopt);
    EXPECT_EQ(json::readUInt64(object, "up"), U64::max());
    EXPECT_EQ(json::readInt64(object, "nan"), 0);
    // Floats saturate at their own range.
    EXPECT_EQ(json::readFloat(object, "big"), std::numeric_limits<float>::max());
    EXPECT_EQ(json::readFloat(object, "down"), std::numeric_limits<float>::lowest());
    // An in-range value passes through unchanged, since 1.5 is exact in a float.
    EXPECT_EQ(json::readFloat(object, "small"), 1.5f);
    EXPECT_EQ(json::readFloat(object, "nan"), 0.0f);
}

// Builds [[[...]]] `levels` deep without recursion.
Json nested(std::size_t levels) {
    // The innermost empty array counts as level 1, and each pass wraps it once more: nested(3) is
    // [[[]]]. Zero also yields one level because the loop never runs. Moving the inner value
    // avoids copying the whole tree on every pass.
    Json value = Json::array();
    for (std::size_t i = 1; i < levels; ++i) value = Json::array({std::move(value)});
    return value;
}

// Each container counts as one level. Scalar 5 has depth 0, and an empty object already exceeds 0.
// {"a":[1,{"b":2}]} is object, array, object, three levels, so it is not deeper than 3; turning 2
// into [] adds a fourth.
TEST(VLTJsonReaders, ObjectCopiesRefuseNestingBeyondTheLimit) {
    EXPECT_FALSE(json::nestsDeeperThan(Json(5), 0));
    EXPECT_TRUE(json::nestsDeeperThan(Json::object(), 0));
    EXPECT_FALSE(json::nestsDeeperThan(Json::parse(R"({"a":[1,{"b":2}]})"), 3));
    EXPECT_TRUE(json::nestsDeeperThan(Json::parse(R"({"a":[1,{"b":[]}]})"), 3));

    // The "extra" object is one level and "a" holds kMaxCopyDepth - 1 arrays, so the copied value
    // is exactly kMaxCopyDepth deep and must come back equal.
    Json atLimit{{"extra", {{"a", nested(json::kMaxCopyDepth - 1)}}}};
    EXPECT_EQ(json::readObjectCopy(atLimit, "extra"), atLimit["extra"]);
    // A copy recurses once per level: a server's deeply nested value would
    // overflow the stack, so it reads as absent instead.
    Json tooDeep{{"extra", {{"a", nested(200000)}}}};
    EXPECT_EQ(json::readObjectCopy(tooDeep, "extra"), Json::object());
    // A string under the key and a missing key both fall back to an empty object, the same result
    // as refused nesting.
    EXPECT_EQ(json::readObjectCopy(Json{{"extra", "x"}}, "extra"), Json::object());
    EXPECT_EQ(json::readObjectCopy(Json::object(), "extra"), Json::object());
}

// Nulls under object keys go at every depth, null array elements stay, and an object emptied by
// removal remains as {} rather than being dropped.
TEST(VLTJsonReaders, RemoveNullsWalksEveryDepth) {
    Json value = Json::parse(R"({"a":null,"b":{"c":null,"d":1},"e":[null,{"f":null}]})");
    json::removeNulls(value);
    EXPECT_EQ(value, Json::parse(R"({"b":{"d":1},"e":[null,{}]})"));
}

TEST(VLTJsonReaders, ObjectOrEmptyGivesTheObjectElseAnEmptyOne) {
    // The keys cover an object, an array, a string and a null, so each fallback case gets its own
    // key.
    const Json d = Json::parse(R"({"o":{"a":1},"l":[1],"t":"x","n":null})");
    EXPECT_EQ(json::readObjectOrEmpty(d, "o"), Json::parse(R"({"a":1})"));
    EXPECT_EQ(&json::readObjectOrEmpty(d, "o"), &d["o"]);  // no copy
    for (const char* key : {"l", "t", "n", "absent"}) EXPECT_EQ(json::readObjectOrEmpty(d, key), Json::object()) << key;
    // A container that is not an object gives the empty object even for a key it could never hold.
    EXPECT_EQ(json::readObjectOrEmpty(Json::array(), "o"), Json::object());
}

// Exercises the exact edges of each target type's range, where truncation and the saturating
// comparisons meet.
TEST(VLTJsonReaders, SaturatingCastTable) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 2^63 and 2^64 are the first doubles past the 64-bit limits; nextafter gives the last ones below.
    const double two63 = 9223372036854775808.0;
    const double two64 = 18446744073709551616.0;
    const double below63 = std::nextafter(two63, 0.0);
    const double below64 = std::nextafter(two64, 0.0);

    struct Case {
        double value;
        std::int32_t i32;
        std::uint32_t u32;
        std::int64_t i64;
        std::uint64_t u64;
    };
    // For int32, 2^31 is the first value past the maximum, so 2147483647.9 truncates to I32::max
    // and 2147483648.0 reaches it through saturation. For uint32 that limit is 2^32, so
    // 4294967295.5 truncates to U32::max. below63 is 2^63 - 1024 and converts exactly, while
    // -two63 equals the int64 minimum and returns it through the lower-bound check. For unsigned
    // types the lower bound is 0, so -0.9 and -2.9 give 0.
    const Case cases[] = {
        {nan, 0, 0, 0, 0},
        {inf, I32::max(), U32::max(), I64::max(), U64::max()},
        {-inf, I32::min(), 0, I64::min(), 0},
        {0.0, 0, 0, 0, 0},
        {-0.9, 0, 0, 0, 0},
        {2.9, 2, 2, 2, 2},
        {-2.9, -2, 0, -2, 0},                                          // negative into unsigned is 0
        {2147483647.0, I32::max(), 2147483647u, 2147483647, 2147483647u},
        {2147483647.9, I32::max(), 2147483647u, 2147483647, 2147483647u},  // just below 2^31
        {2147483648.0, I32::max(), 2147483648u, 2147483648, 2147483648u},  // 2^31
        {-2147483648.0, I32::min(), 0, -2147483648LL, 0},
        {-2147483649.0, I32::min(), 0, -2147483649LL, 0},
        {4294967295.5, I32::max(), U32::max(), 4294967295LL, 4294967295u},
        {4294967296.0, I32::max(), U32::max(), 4294967296LL, 4294967296u},  // 2^32
        {below63, I32::max(), U32::max(), 9223372036854774784LL, 9223372036854774784u},
        {two63, I32::max(), U32::max(), I64::max(), 9223372036854775808u},
        {-two63, I32::min(), 0, I64::min(), 0},
        {std::nextafter(-two63, 0.0), I32::min(), 0, -9223372036854774784LL, 0},
        {below64, I32::max(), U32::max(), I64::max(), 18446744073709549568u},
        {two64, I32::max(), U32::max(), I64::max(), U64::max()},
        {1e300, I32::max(), U32::max(), I64::max(), U64::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(json::saturatingCast<std::int32_t>(c.value), c.i32);
        EXPECT_EQ(json::saturatingCast<std::uint32_t>(c.value), c.u32);
        EXPECT_EQ(json::saturatingCast<std::int64_t>(c.value), c.i64);
        EXPECT_EQ(json::saturatingCast<std::uint64_t>(c.value), c.u64);
    }
    // The small types saturate the same way.
    EXPECT_EQ(json::saturatingCast<std::int8_t>(200.0), 127);
    EXPECT_EQ(json::saturatingCast<std::int8_t>(-200.0), -128);
    EXPECT_EQ(json::saturatingCast<std::uint16_t>(70000.0), 65535);
    EXPECT_EQ(json::saturatingCast<std::uint16_t>(-1.0), 0);
    // Compiles only because saturatingCast is constexpr and can run in a constant expression.
    static_assert(json::saturatingCast<int>(1e10) == std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace velotra
