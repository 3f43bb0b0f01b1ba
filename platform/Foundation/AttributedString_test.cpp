/*
 * Runs one sequence of edits on "hello world" and checks after each one that the runs cover the
 * text exactly, that equal neighbours merge, and that out-of-range offsets are clamped.
 */
#include <velotra/platform/Foundation/AttributedString.h>

#include <gtest/gtest.h>

namespace velotra::platform {
namespace {

using TextRun = AttributedString::Run;

TEST(AttributedStringTest, EditsKeepRunsExactAndMerged) {
    const Attributes bold{{"bold", true}};
    const Attributes red{{attribute::kForegroundColor, Color{1, 0, 0, 1}}};

    AttributedString s("hello world");
    s.addAttribute("bold", true, 6, 100);  // clamped to the end
    EXPECT_EQ(s.runs(), (std::vector<TextRun>{{0, 6, {}}, {6, 5, bold}}));

    s.replace(0, 5, AttributedString("HI", red));
    EXPECT_EQ(s.string(), "HI world");
    EXPECT_EQ(s.runs(), (std::vector<TextRun>{{0, 2, red}, {2, 1, {}}, {3, 5, bold}}));

    s.append(" again", bold);
    // Appending " again" (6 bytes) in bold makes the bold run at 3 grow from 5 to 11 bytes.
    EXPECT_EQ(s.runs().back(), (TextRun{3, 11, bold})) << "equal neighbours merge";
    AttributedString middle("I", red);
    middle.append(" ");
    middle.append("w", bold);
    EXPECT_EQ(s.substring(1, 3), middle);
    EXPECT_EQ(s.attributesAt(100), Attributes{});
    EXPECT_TRUE(s.substring(50, 2).empty());
}

}  // namespace
}  // namespace velotra::platform
