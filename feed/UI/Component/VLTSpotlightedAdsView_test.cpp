/*
 * Checks the carousel on a 375 × 320 strip shown in a test screen. It covers the item size with
 * one fresh holder per item, flick direction and resting position, empty items before a holder
 * class is set, and the arrow's hiding and delegate reporting. Where a test sets a holder class,
 * it does so before the ads and before showStrip(), so the first items built are already filled.
 */
#include <velotra/feed/UI/Component/VLTSpotlightedAdsView.h>

#include <velotra/core/Lib/Component/MivoCollectionViewPagingLayout.h>
#include <velotra/feed/DefaultViews/VLTFeedDefaultAdViewHolder.h>
#include <velotra/testing/FeedTestSupport.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace velotra;
using namespace velotra::platform;

namespace {

struct CarouselTest : ::testing::Test, velotra::testing::ScreenHarness {
    std::shared_ptr<VLTSpotlightedAdsView> strip = VLTSpotlightedAdsView::create(Rect::make(0, 0, 375, 320));

    void showStrip() {
        root->view()->addSubview(strip);
        settle();
    }
    // The holders inside an item cell (tag 100).
    static int holdersIn(const CollectionViewCell& cell) {
        int count = 0;
        // Counts tag matches among the content view's direct subviews, so two holders left in one
        // cell would count as 2.
        for (const auto& v : cell.contentView()->subviews()) count += v->tag() == VLTSpotlightedAdsView::kHolderTag;
        return count;
    }
};

}  // namespace

TEST_F(CarouselTest, ItemsAreSquaresOfFourFifthsOfTheWidthWithAFreshCardEach) {
    strip->setViewHolderClass(VLTViewClass<VLTAdViewHolder>::of<VLTFeedDefaultAdViewHolder>());
    strip->setAds(velotra::testing::makeAds(1, 5));
    showStrip();
    // The width is the strip's 375 from its frame, and the height is the fixed 320. Items are 0.8
    // × 375 = 300 on each side.
    EXPECT_EQ(strip->intrinsicContentSize(), (Size{375, 320}));
    EXPECT_EQ(strip->collectionViewLayout()->itemSize(), (Size{300, 300}));

    auto collection = strip->collectionView();
    auto first = collection->cellForItem(IndexPath{0, 0});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->frame().size, (Size{300, 300}));
    auto holder = std::dynamic_pointer_cast<VLTFeedDefaultAdViewHolder>(first->contentView()->viewWithTag(100));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->nativeAdView()->ad(), strip->ads()[0]);
    EXPECT_EQ(holder->frame().width(), 300);

    // Out of view and back: the item is built again with a new card, one card per item cell.
    collection->setContentOffset(Point{1200, 0});
    settle();
    collection->setContentOffset(Point{0, 0});
    settle();
    auto again = collection->cellForItem(IndexPath{0, 0});
    ASSERT_NE(again, nullptr);
    // Comparing pointers shows the holder was replaced rather than reused. The loop then checks
    // that no cell kept an old holder beside its new one.
    EXPECT_NE(again->contentView()->viewWithTag(100), holder);
    for (const auto& cell : collection->visibleCells()) EXPECT_EQ(holdersIn(*cell), 1);
}

// A flick carries the items the way the finger went and the carousel rests
// with an item centred: on to a later item, then back to an earlier one.
TEST_F(CarouselTest, AFlickCarriesTheItemsTheWayTheFingerMoves) {
    strip->setViewHolderClass(VLTViewClass<VLTAdViewHolder>::of<VLTFeedDefaultAdViewHolder>());
    strip->setAds(velotra::testing::makeAds(1, 5));
    showStrip();
    auto collection = strip->collectionView();
    // The item whose centre is nearest the middle of the carousel, and how far off it is.
    const auto centred = [&] {
        const double middle = collection->contentOffset().x + collection->bounds().width() / 2;
        int item = -1;
        double off = 0;
        for (const auto& cell : collection->visibleCells()) {
            const double d = cell->frame().midX() - middle;
            if (item < 0 || std::abs(d) < std::abs(off)) {
                item = collection->indexPathForCell(*cell)->item();
                off = d;
            }
        }
        return std::pair{item, off};
    };
    const int first = centred().first;

    // Drags the content 60 points on from the current offset before the flick; the drag has to
    // start for the test to go on.
    ASSERT_TRUE(dragContent(collection, {Point{collection->contentOffset().x + 60, 0}}));
    endDrag(Point{-1000, 0});  // the finger flicks on to the left
    // Half a second lets the deceleration and the paging snap finish before measuring.
    advance(0.5);
    const auto [on, offOn] = centred();
    EXPECT_GT(on, first);
    EXPECT_LE(std::abs(offOn), 1.0) << "an item rests in the middle";

    ASSERT_TRUE(dragContent(collection, {Point{collection->contentOffset().x - 60, 0}}));
    endDrag(Point{1000, 0});  // and back to the right
    advance(0.5);
    const auto [back, offBack] = centred();
    EXPECT_LT(back, on);
    EXPECT_LE(std::abs(offBack), 1.0);
}

TEST_F(CarouselTest, AnItemBuiltBeforeAnyHolderClassStaysEmpty) {
    strip->setAds(velotra::testing::makeAds(1, 2));
    showStrip();
    auto item = strip->collectionView()->cellForItem(IndexPath{0, 0});
    ASSERT_NE(item, nullptr);
    // Without a holder class, cellForItem returns the cell before adding anything, so its content
    // view has no tagged view.
    EXPECT_EQ(holdersIn(*item), 0);
}

TEST_F(CarouselTest, TheArrowFollowsTheRowAndReportsTaps) {
    struct Recorder : VLTSpotlightedAdsViewDelegate {
        void didNavigationButtonClick() override { ++taps; }
        int taps = 0;
    };
    auto recorder = std::make_shared<Recorder>();
    strip->setDelegate(recorder);
    strip->setTitle("Top offers");
    showStrip();
    // Hidden is checked straight away, with no layout pass, since setShouldShowNavigation only
    // sets the button's hidden flag.
    strip->setShouldShowNavigation(false);
    EXPECT_TRUE(strip->navigationView()->isHidden());
    strip->setShouldShowNavigation(true);
    // The arrow is shown again and laid out before the tap, and one tap must give exactly one
    // delegate call.
    settle();
    EXPECT_EQ(strip->titleLabel()->text(), "Top offers");
    ASSERT_TRUE(tap(strip->navigationView()));
    EXPECT_EQ(recorder->taps, 1);
}
