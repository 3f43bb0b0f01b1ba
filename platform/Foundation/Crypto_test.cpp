/*
 * Checks every digest entry point, in both hex and array forms, against fixed reference digests,
 * including an input with an embedded zero byte.
 */
#include <velotra/platform/Foundation/Crypto.h>

#include <gtest/gtest.h>

#include <string>

using velotra::platform::Crypto;

TEST(CryptoTest, KnownDigestsOverEveryByte) {
    struct Case {
        std::string input;
        const char* md5;
        const char* sha1;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        // A zero byte does not end the input ("a" alone is 0cc175b9...).
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b", "4a3dec2d1f8245280855c42db0ee4239f917fdb8"},
    };
    // The Hex functions and hex() applied to the raw arrays must give the same text for each
    // input.
    for (const auto& c : cases) {
        EXPECT_EQ(Crypto::md5Hex(c.input), c.md5);
        EXPECT_EQ(Crypto::sha1Hex(c.input), c.sha1);
        EXPECT_EQ(Crypto::hex(Crypto::md5(c.input)), c.md5);
        EXPECT_EQ(Crypto::hex(Crypto::sha1(c.input)), c.sha1);
    }
}
