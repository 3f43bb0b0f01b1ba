/*
 * Tests that write() keeps outside text on one escaped line, and that excerpt() bounds long text
 * at whole-character boundaries.
 */
#include <velotra/platform/Foundation/Log.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velotra::platform;

TEST(LogTest, ControlCharactersNeverStartALineOfTheirOwn) {
    std::vector<std::string> lines;
    // A capturing sink replaces stderr for this test; the previous sink is restored right after
    // the single write.
    auto previous = log::setSink([&](const std::string& line) { lines.push_back(line); });
    log::write(std::string("Requesting GET https://x.example/a\r\n[Velotra] Requesting GET /forged\x1b[2J\ttab") +
               std::string(1, '\0') + "\x7F" + "caf\xC3\xA9");
    log::setSink(std::move(previous));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "[Velotra] Requesting GET https://x.example/a\\r\\n[Velotra] Requesting GET /forged\\x1B[2J\\ttab"
              "\\x00\\x7Fcaf\xC3\xA9");  // UTF-8 text stays as it is
}

TEST(LogTest, ExcerptCutsLongTextAtAWholeCharacterAndSaysHowLongItWas) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        std::string text;
        std::string shown;
    };
    // With a limit of 8, "exactly8" fits whole. "abcdef" plus the three-byte euro is 9 bytes, and
    // byte 8 is the euro's last byte, so the cut steps back to 6. With "abcde", the euro, then
    // "x", byte 8 is "x", so the cut stays at 8 and keeps the whole euro.
    const Case cases[] = {
        {"short", "short"},
        {"exactly8", "exactly8"},
        {"ninechars", "ninechar... (cut; 9 characters in all)"},
        {"abcdef" + euro, "abcdef... (cut; 9 characters in all)"},  // the euro sign would straddle the cut
        {"abcde" + euro + "x", "abcde" + euro + "... (cut; 9 characters in all)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(log::excerpt(c.text, 8), c.shown);
    }
    // Ten MiB of 'x' under the default limit keeps 4096 bytes plus the note; 10u << 20 is
    // 10485760.
    EXPECT_EQ(log::excerpt(std::string(10u << 20, 'x')).size(),
              log::kMaxExcerptBytes + std::string("... (cut; 10485760 characters in all)").size());
}
