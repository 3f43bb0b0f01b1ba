/*
 * Checks decimal formatting against expected strings across locales: grouping separators, the
 * Spanish grouping minimum, unknown and empty identifiers, the smallest int64, and rounding of
 * doubles.
 */
#include <velotra/platform/UI/NumberFormatter.h>

#include <gtest/gtest.h>

using namespace velotra::platform;

TEST(NumberFormatterTest, GroupsAsTheLocaleWrites) {
    struct Case {
        const char* locale;
        std::int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {"en_US", 1234, "1,234"},
        {"en_US", 1234567, "1,234,567"},
        {"en_US", -1000, "-1,000"},
        {"en_US", 999, "999"},
        {"ja_JP", 10000, "10,000"},
        {"de_DE", 1234567, "1.234.567"},
        {"de-CH", 1234, "1\u2019234"},
        {"fr_FR", 1234, "1\u202F234"},
        {"ru_RU", 1234, "1\u00A0234"},
        {"es_ES", 1234, "1234"},
        {"es_ES", 12345, "12.345"},
        {"xx", 1234, "1,234"},
        {"", 1234, "1,234"},
        {"en_US", INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberFormatter::decimalString(c.value, c.locale), c.text) << c.locale;
    // 1234.5678 rounds to three fraction digits, giving 568 after the German decimal comma.
    EXPECT_EQ(NumberFormatter::decimalString(1234.5678, "de_DE"), "1.234,568");
    EXPECT_EQ(NumberFormatter::decimalString(0.125, "en_US", 2), "0.12");  // half to even
    // All three fraction digits are zeros and are dropped, so no decimal separator remains.
    EXPECT_EQ(NumberFormatter::decimalString(2.0, "en_US"), "2");
}
