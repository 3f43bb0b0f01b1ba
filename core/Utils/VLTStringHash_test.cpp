/*
 * Checks both digests against the well-known values for the empty string, "abc" and the
 * quick-brown-fox sentence, and checks that an embedded zero byte is hashed rather than ending the
 * input.
 */
#include <velotra/core/Utils/VLTStringHash.h>

#include <gtest/gtest.h>

#include <string>

namespace velotra {
namespace {

TEST(VLTStringHashTest, StandardDigestsInLowerCaseHex) {
    struct Case {
        std::string text;
        const char* md5;
        const char* sha1;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mvMD5(c.text), c.md5) << c.text;
        EXPECT_EQ(mvSHA1(c.text), c.sha1) << c.text;
    }
}

TEST(VLTStringHashTest, ZeroByteIsDigestedLikeAnyOther) {
    // The constructor that takes a length keeps the zero byte; building from the C string alone
    // would stop at it.
    const std::string withZero("ab\0c", 4);
    EXPECT_NE(mvMD5(withZero), mvMD5("ab")) << "stopping at the zero byte would ignore everything after it";
    // A single zero byte has a digest of its own, different from the empty string's.
    EXPECT_EQ(mvMD5(std::string("\0", 1)), "93b885adfe0da089cdf634904fd59f71");
}

}  // namespace
}  // namespace velotra
