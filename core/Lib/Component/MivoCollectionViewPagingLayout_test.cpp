/*
 * Builds a horizontal carousel in a 375-wide view and checks where scrolls stop. The checks call
 * `targetContentOffset` directly with the worked cases below, and also let a released drag come to
 * rest.
 */
#include <velotra/core/Lib/Component/MivoCollectionViewPagingLayout.h>

#include <velotra/platform/UI/CollectionView.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

using namespace velotra;
using namespace velotra::platform;

namespace {

// Supplies `count` plain cells from the "item" reuse identifier.
struct Items : CollectionViewDataSource {
    int count = 3;
    int numberOfItems(CollectionView&, int) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, IndexPath ip) override {
        return view.dequeueReusableCell("item", ip);
    }
};

// Three 300-wide items at centres 150, 462 and 774 in a 375-wide view.
struct Carousel {
    std::shared_ptr<MivoCollectionViewPagingLayout> layout = std::make_shared<MivoCollectionViewPagingLayout>();
    std::shared_ptr<CollectionView> view;
    std::shared_ptr<Items> items = std::make_shared<Items>();
    // With 12 points between items, a 300-wide item puts the centres at 150, 462 and 774. A
    // 301-wide item puts the first two at 150.5 and 463.5.
    explicit Carousel(double itemWidth = 300) {
        layout->setScrollDirection(FlowLayout::ScrollDirection::Horizontal);
        layout->setItemSize(Size{itemWidth, 200});
        layout->setMinimumLineSpacing(12);
        view = std::make_shared<CollectionView>(Rect{0, 0, 375, 200}, layout);
        view->registerCell<CollectionViewCell>("item");
        view->setDataSource(items);
        view->layoutIfNeeded();
    }
};

}  // namespace

TEST(MivoCollectionViewPagingLayoutTest, CentresTheItemNearestTheMiddle) {
    struct Case {
        const char* name;
        double proposedX;
        double expectedX;
    };
    // At 200 the middle is 387.5, so 462 is 74.5 away, giving 274.5. At 0 the middle is 187.5, so
    // 150 is 37.5 away, giving -37.5. At 118.5 the middle is 306, and both 150 and 462 are 156
    // away, so the first wins.
    const Case cases[] = {
        {"second item nearer the middle", 200, 274.5},
        {"first item pulled to the middle", 0, -37.5},
        {"equal distances: the first listed wins", 118.5, -37.5},
        {"no item in the rectangle: unchanged", 5000, 5000},
    };
    Carousel carousel;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point target = carousel.layout->targetContentOffset(Point{c.proposedX, 7}, Point{3, 0});
        EXPECT_DOUBLE_EQ(target.x, c.expectedX);
        EXPECT_DOUBLE_EQ(target.y, 7);
    }
}

TEST(MivoCollectionViewPagingLayoutTest, TruncatesItemCentresAndEndsADragThere) {
    // 301-wide items: centres 150.5 and 463.5 count as 150 and 463.
    Carousel carousel(301);
    // At 200 the middle is 387.5 and 463 is 75.5 away, so the answer is 275.5.
    EXPECT_DOUBLE_EQ(carousel.layout->targetContentOffset(Point{200, 0}, Point{}).x, 200 + 463 - 387.5);

    // A released drag comes to rest where the layout says.
    Carousel plain;
    velotra::testing::ScreenHarness screen;
    screen.window->addSubview(plain.view);
    ASSERT_TRUE(screen.dragContent(plain.view, {Point{100, 0}, Point{200, 0}}));
    screen.endDrag();
    // 274.5 is where a proposal of 200 lands in the case table.
    EXPECT_DOUBLE_EQ(plain.view->contentOffset().x, 274.5);
}

// With no collection view attached, the layout answers the proposal as given.
TEST(MivoCollectionViewPagingLayoutTest, WithoutACollectionViewKeepsTheProposal) {
    MivoCollectionViewPagingLayout layout;
    Point target = layout.targetContentOffset(Point{42, 5}, Point{});
    EXPECT_EQ(target, (Point{42, 5}));
}
