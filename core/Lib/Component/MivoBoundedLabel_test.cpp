/*
 * Compares a padded label with a plain one holding the same text, first for intrinsic size and
 * then for the rectangle the text is drawn in.
 */
#include <velotra/core/Lib/Component/MivoBoundedLabel.h>

#include <gtest/gtest.h>

using namespace velotra;
using namespace velotra::platform;

TEST(MivoBoundedLabelTest, PaddingGrowsTheSizeAndInsetsTheText) {
    MivoBoundedLabel plain;
    plain.setText("Shopping");
    MivoBoundedLabel padded;
    padded.setText("Shopping");
    EXPECT_EQ(padded.padding(), EdgeInsets{});
    EXPECT_EQ(padded.intrinsicContentSize(), plain.intrinsicContentSize());

    // Top 4, left 8, bottom 4, right 8: the width grows by 8 + 8 = 16 and the height by 4 + 4 = 8.
    padded.setPadding(EdgeInsets{4, 8, 4, 8});
    Size base = plain.intrinsicContentSize();
    Size size = padded.intrinsicContentSize();
    EXPECT_DOUBLE_EQ(size.width, base.width + 16);
    EXPECT_DOUBLE_EQ(size.height, base.height + 8);

    // Uneven padding: origin moves by (left, top), size shrinks by both sides.
    padded.setPadding(EdgeInsets{1, 2, 3, 4});
    padded.setFrame(Rect{10, 10, 100, 30});
    padded.display();
    ASSERT_TRUE(padded.lastTextRect().has_value());
    // The frame's bounds {0, 0, 100, 30} inset by top 1, left 2, bottom 3, right 4 gives {2, 1,
    // 94, 26}, the rect the padded label should have drawn in.
    EXPECT_EQ(*padded.lastTextRect(), plain.textRectForBounds(Rect{2, 1, 94, 26}, 1));
    plain.display();
    EXPECT_NE(*plain.lastTextRect(), *padded.lastTextRect());
}
