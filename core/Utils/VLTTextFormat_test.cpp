/*
 * Checks VLTFillFirstIntegerPlaceholder against a table of texts and values. The cases cover each
 * length modifier, negative and 64-bit values, and escaped percent signs next to placeholders.
 * They also cover later placeholders and unsupported or trailing '%' sequences, which stay
 * untouched.
 */
#include <velotra/core/Utils/VLTTextFormat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velotra {
namespace {

TEST(VLTTextFormatTest, FillsOnlyTheFirstIntegerPlaceholder) {
    struct Case {
        const char* text;
        std::int64_t value;
        const char* expected;
    } cases[] = {
        {"no placeholder", 5, "no placeholder"},
        {"", 5, ""},
        {"stay %d seconds", 3, "stay 3 seconds"},
        {"%ld left", -7, "-7 left"},
        {"%lld and %i", 9000000000LL, "9000000000 and %i"},
        {"%i", 0, "0"},
        {"%@ is an object, %d a number", 2, "%@ is an object, 2 a number"},
        {"%d of %d", 5, "5 of %d"},
        {"100%% sure: %d", 4, "100% sure: 4"},
        {"%d, then 50%%", 4, "4, then 50%"},
        {"%d%%d", 4, "4%d"},
        {"ends with %", 1, "ends with %"},
        {"%s %n %x %lu %llld", 1, "%s %n %x %lu %llld"},
        {"%", 1, "%"},
    };
    // The text is streamed on failure so each failing row can be told apart.
    for (const auto& c : cases) {
        EXPECT_EQ(VLTFillFirstIntegerPlaceholder(c.text, c.value), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace velotra
