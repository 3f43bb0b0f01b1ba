/*
 * Checks the carousel geometry on a 375 by 300 collection view with five ads, and currentPage's
 * rounding, clamping and unusable-width cases against worked numbers.
 */
#include <velotra/interstitial/ViewController/VLTBottomSheetPaging.h>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace velotra;

namespace {

TEST(VLTBottomSheetPagingTest, CardsPageByOneCardAndItsSpacing) {
    VLTBottomSheetPaging paging{375, 300, 5};
    // 375 less two insets of 24 is 327; one card plus 12 spacing is 339, and five pages make 1695.
    EXPECT_EQ(paging.cellWidth(), 327);
    EXPECT_EQ(paging.pageWidth(), 339);
    EXPECT_EQ(paging.pagingBounds(), platform::Rect::make(24, 0, 339, 300));
    EXPECT_EQ(paging.pagingContentSize(300), (platform::Size{1695, 300}));
}

TEST(VLTBottomSheetPagingTest, CurrentPageRoundsToTheNearestPageWithinTheAds) {
    // A NaN width checks that a width with no usable whole part leaves the page unchanged.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double offsetX;
        double boundsWidth;
        std::int64_t current;
        std::size_t count;
        std::int64_t page;
    };
    const std::vector<Case> cases = {
        {0, 339, 3, 5, 0},        {169, 339, 0, 5, 0},     {170, 339, 0, 5, 1},    {339, 339, 0, 5, 1},
        {4 * 339, 339, 0, 5, 4},
        // Bounced past either end: kept on the first and last pages.
        {-400, 339, 2, 5, 0},     {9 * 339, 339, 0, 5, 4},
        // A width whose whole part is 0 (not laid out yet): the page stays.
        {100, 0, 2, 5, 2},        {100, 0.5, 3, 5, 3},     {100, nan, 1, 5, 1},
        // No ads: page 0.
        {339, 339, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLTBottomSheetPaging::currentPage(c.offsetX, c.boundsWidth, c.current, c.count), c.page)
            << "offset " << c.offsetX << ", width " << c.boundsWidth << ", " << c.count << " ads";
}

}  // namespace
