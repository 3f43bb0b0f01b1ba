/*
 * Round-trips each padding case and bytes with high bits and a zero, with and without line mode.
 * It also checks where CRLF breaks fall and that malformed text decodes to nullopt.
 */
#include <velotra/platform/Foundation/Base64.h>

#include <gtest/gtest.h>

using namespace velotra::platform;

TEST(Base64Test, EncodesAndDecodesWithAndWithoutLines) {
    struct Case {
        std::string bytes;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(base64Encode(c.bytes), c.encoded);
        EXPECT_EQ(base64Encode(c.bytes, true), c.encoded);
        EXPECT_EQ(base64Decode(c.encoded), c.bytes);
    }
}

TEST(Base64Test, LinesOfSixtyFourCharactersBreakOnlyBetweenLines) {
    // 48 bytes fill one line exactly; 49 start a second one.
    std::string one = base64Encode(std::string(48, 'a'), true);
    // 48 bytes are 16 groups, which is exactly 64 characters, so no break is added.
    EXPECT_EQ(one.size(), 64u);
    EXPECT_EQ(one.find('\r'), std::string::npos);

    std::string two = base64Encode(std::string(49, 'a'), true);
    ASSERT_EQ(two.size(), 64u + 2 + 4);
    EXPECT_EQ(two.substr(64, 2), "\r\n");
    EXPECT_EQ(base64Decode(two), std::string(49, 'a'));

    std::string three = base64Encode(std::string(97, 'a'), true);
    EXPECT_EQ(three.substr(64, 2), "\r\n");
    // 97 bytes make 33 groups, or 132 characters, with breaks after 64 and after 64 + 2 + 64 =
    // 130.
    EXPECT_EQ(three.substr(130, 2), "\r\n");
    EXPECT_EQ(base64Decode(three), std::string(97, 'a'));
}

TEST(Base64Test, MalformedTextDecodesToNil) {
    // These fail on a short count, three pads, data after padding, "!", and a space outside the
    // alphabet.
    for (const char* text : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!", "Zm 9v"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base64Decode(text).has_value());
    }
}
