/*
 * Pins the behaviour of the attributed-string formatter and two small view helpers.
 * stringWithFormat replaces each %@ in the format, left to right, with the next argument. The
 * inserted text keeps that argument's own attributes, and the format's literal text keeps the
 * format's. It makes one pass, so text brought in by an argument is never scanned again.
 * roundCorners takes its mask from the bounds at call time, and imageWithColor gives a 1×1 image
 * filled with the colour.
 */
#include <velotra/core/Lib/Resource/MivoResourceExtensions.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using platform::AttributedString;
using platform::Attributes;
using platform::Color;

const Attributes kBody{{platform::attribute::kFontSize, 14.0}};
const Attributes kRed{{platform::attribute::kForegroundColor, Color{1, 0, 0, 1}}};
const Attributes kBlue{{platform::attribute::kForegroundColor, Color{0, 0, 1, 1}}};

TEST(MivoStringWithFormatTest, ArgumentsKeepTheirOwnAttributes) {
    auto out = stringWithFormat(AttributedString("%@ of %@", kBody), {AttributedString("5", kRed), AttributedString("10", kBlue)});
    EXPECT_EQ(out.string(), "5 of 10");
    // Runs are (start, length, attributes): "5" at 0 for 1, " of " at 1 for 4, "10" at 5 for 2, so
    // each argument keeps its colour and the joining text keeps the font size.
    EXPECT_EQ(out.runs(), (std::vector<AttributedString::Run>{{0, 1, kRed}, {1, 4, kBody}, {5, 2, kBlue}}));
}

TEST(MivoStringWithFormatTest, OnePassOverTheFormatNeverPastTheArguments) {
    struct Case {
        const char* format;
        std::vector<const char*> arguments;
        const char* expected;
    } cases[] = {
        // A placeholder inside an inserted argument stays text.
        {"%@ and %@", {"50%@", "x"}, "50%@ and x"},
        // Placeholders without an argument stay as they are.
        {"%@ / %@ / %@", {"a"}, "a / %@ / %@"},
        {"%@", {}, "%@"},
        // Extra arguments are not used.
        {"no placeholder", {"a", "b"}, "no placeholder"},
        {"%%@@", {"x"}, "%x@"},
        {"", {"x"}, ""},
    };
    // "%%@@" with x gives "%x@": there is no %% escape, so the first % stays text and the %@
    // starting at index 1 takes the argument.
    for (const auto& c : cases) {
        std::vector<AttributedString> args;
        for (const char* a : c.arguments) args.emplace_back(a, kRed);
        EXPECT_EQ(stringWithFormat(AttributedString(c.format, kBody), args).string(), c.expected) << c.format;
    }
    auto kept = stringWithFormat(AttributedString("%@ %@", kBody), {AttributedString("a", kRed)});
    // "%@ %@" with one argument reads "a %@", and index 2 is the % of the unused placeholder.
    EXPECT_EQ(kept.attributesAt(2), kBody) << "an unused placeholder keeps the format's attributes";
}

TEST(MivoViewHelpersTest, RoundCornersMasksTheCurrentBounds) {
    platform::View view(platform::Rect::make(10, 20, 100, 50));
    roundCorners(view, platform::RectCorner::TopLeft | platform::RectCorner::TopRight, 8);
    ASSERT_TRUE(view.layerMask().has_value());
    // The mask rect starts at 0,0 although the frame starts at 10,20, because it comes from the
    // bounds and not the frame.
    EXPECT_EQ(*view.layerMask(), (platform::ShapeMask{platform::Rect::make(0, 0, 100, 50),
                                                      platform::RectCorner::TopLeft | platform::RectCorner::TopRight,
                                                      platform::Size{8, 8}}));
    view.setFrame(platform::Rect::make(0, 0, 200, 80));
    EXPECT_EQ(view.layerMask()->rect, platform::Rect::make(0, 0, 100, 50)) << "the mask does not follow the bounds";

    auto image = imageWithColor(Color{0, 1, 0, 0.5});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size, (platform::Size{1, 1}));
    EXPECT_EQ(image->fillColor, (Color{0, 1, 0, 0.5}));
}

}  // namespace
}  // namespace velotra
