/*
 * Tests the collection view with its flow layout: where items of fixed or delegate-given sizes
 * land in either scroll direction, and how a layout subclass changes the resting offset of a drag.
 * Also tests which cells exist, which get reused and which take a tap. Collection bundles a
 * layout, a view and an Items object that is both data source and delegate and records every
 * request. Each test reloads or lays out, then compares centres, frames, visible index paths and
 * counters.
 */
#include <velotra/platform/UI/CollectionView.h>

#include <velotra/platform/UI/FlowLayout.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using namespace velotra::platform;

namespace {

// Counts prepareForReuse calls, so a test can see that a cell came from the pool.
class CountingCell : public CollectionViewCell {
public:
    int prepared = 0;
    void prepareForReuse() override {
        CollectionViewCell::prepareForReuse();
        ++prepared;
    }
};

// counts holds one item count per section; made counts cells built by the factory, and asked
// counts cellForItem requests per item.
class Items : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    std::vector<int> counts{0};
    std::map<IndexPath, Size> sizes;
    std::map<IndexPath, int> asked;
    std::vector<IndexPath> selected;
    std::vector<Point> targetsSeen;
    int made = 0;

    int numberOfSections(CollectionView&) override { return static_cast<int>(counts.size()); }
    int numberOfItems(CollectionView&, int section) override { return counts[static_cast<std::size_t>(section)]; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, IndexPath ip) override {
        ++asked[ip];
        return view.dequeueReusableCell("item", ip);
    }
    std::optional<Size> sizeForItem(CollectionView&, FlowLayout&, IndexPath ip) override {
        auto it = sizes.find(ip);
        if (it == sizes.end()) return std::nullopt;
        return it->second;
    }
    void didSelectItem(CollectionView&, IndexPath ip) override { selected.push_back(ip); }
    void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override { targetsSeen.push_back(target); }
};

struct Collection {
    std::shared_ptr<FlowLayout> layout;
    std::shared_ptr<CollectionView> view;
    std::shared_ptr<Items> items = std::make_shared<Items>();
    Collection(Rect frame, std::shared_ptr<FlowLayout> flow = std::make_shared<FlowLayout>())
        : layout(std::move(flow)), view(std::make_shared<CollectionView>(frame, layout)) {
        // The factory reads items through this Collection's this pointer, so a copy of a
        // Collection would still count into the original.
        view->registerCell("item", [this] {
            ++items->made;
            return std::make_shared<CountingCell>();
        });
        // The view holds items weakly; the Collection's shared_ptr keeps it alive.
        view->setDataSource(items);
        view->setDelegate(items);
    }
};

// Ends every drag with the item nearest the left edge at the left edge.
class SnapToItemLayout : public FlowLayout {
public:
    // Rounds to the nearest multiple of one item width plus the line spacing. Example: width 90
    // and spacing 10 make a step of 100, so proposed x 130 gives round(1.3) * 100 = 100.
    Point targetContentOffset(Point proposed, Point) const override {
        double step = itemSize().width + minimumLineSpacing();
        return Point{std::round(proposed.x / step) * step, proposed.y};
    }
};

}  // namespace

TEST(FlowLayoutTest, PlacesItemsInLinesAlongEitherDirection) {
    struct Case {
        const char* name;
        FlowLayout::ScrollDirection direction;
        Size view;
        Size item;
        EdgeInsets inset;
        double line;
        double interitem;
        std::vector<int> counts;
        std::vector<Point> centres;
        Size content;
    };
    using D = FlowLayout::ScrollDirection;
    // Centres follow from the sizes and spacings. In the carousel, 300-wide items 12 apart centre
    // at 150, 462 and 774, and the content is 3*300 + 2*12 = 924 wide. In the grid, 300 minus two
    // insets of 58 leaves 184 = 5*24 + 4*16, so five items fit per line. The second section starts
    // below the first section's two lines, at y 48.
    const Case cases[] = {
        {"horizontal carousel", D::Horizontal, {375, 300}, {300, 300}, {}, 12, 10, {3},
         {{150, 150}, {462, 150}, {774, 150}}, {924, 300}},
        {"horizontal cards inside side insets", D::Horizontal, {375, 200}, {327, 200}, {0, 24, 0, 24}, 12, 10, {3},
         {{187.5, 100}, {526.5, 100}, {865.5, 100}}, {1053, 200}},
        {"horizontal columns of two", D::Horizontal, {200, 100}, {40, 40}, {5, 0, 0, 0}, 8, 10, {3},
         {{20, 25}, {20, 75}, {68, 25}}, {88, 100}},
        {"vertical grid of five, exactly filling, two sections", D::Vertical, {300, 100}, {24, 24}, {0, 58, 0, 58}, 0,
         16, {6, 1},
         {{70, 12}, {110, 12}, {150, 12}, {190, 12}, {230, 12}, {70, 36}, {70, 60}}, {300, 72}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = std::make_shared<FlowLayout>();
        layout->setScrollDirection(c.direction);
        layout->setItemSize(c.item);
        layout->setSectionInset(c.inset);
        layout->setMinimumLineSpacing(c.line);
        layout->setMinimumInteritemSpacing(c.interitem);
        Collection col(Rect{{}, c.view}, layout);
        col.items->counts = c.counts;
        col.view->reloadData();
        col.view->layoutIfNeeded();
        std::vector<Point> centres;
        // A rect this large returns the attributes of every element.
        for (const auto& a : layout->attributesForElementsInRect(Rect::make(-1, -1, 1e6, 1e6))) centres.push_back(a.center());
        EXPECT_EQ(centres, c.centres);
        EXPECT_EQ(layout->contentSize(), c.content);
        EXPECT_EQ(col.view->contentSize(), c.content);
    }
}

TEST(FlowLayoutTest, DelegateSizesAndLayoutSubclassTargetAtTheEndOfADrag) {
    auto layout = std::make_shared<SnapToItemLayout>();
    layout->setScrollDirection(FlowLayout::ScrollDirection::Horizontal);
    layout->setItemSize({90, 100});
    layout->setMinimumLineSpacing(10);
    Collection col(Rect::make(0, 0, 250, 100), layout);
    col.items->counts = {10};
    // Item 1 is 40 wide, so item 2 starts at 90 + 10 + 40 + 10 = 150.
    col.items->sizes = {{{0, 1}, {40, 100}}};  // one narrow item
    velotra::testing::ScreenHarness screen;
    screen.window->addSubview(col.view);
    col.view->layoutIfNeeded();
    EXPECT_EQ(layout->attributesForItem({0, 2})->frame, Rect::make(150, 0, 90, 100));

    ASSERT_TRUE(screen.dragContent(col.view, {{130, 0}}));
    screen.endDrag();  // at rest at 130: the layout moves it to 100
    EXPECT_EQ(col.view->contentOffset(), (Point{100, 0}));
    EXPECT_EQ(col.items->targetsSeen, (std::vector<Point>{{100, 0}}));  // the delegate sees the layout's target
}

TEST(CollectionViewTest, ShowsOnlyItemsInViewReusesScrolledOutCellsAndSelectsOnTap) {
    auto window = std::make_shared<Window>(Rect::make(0, 0, 400, 300));
    window->setHidden(false);
    auto layout = std::make_shared<FlowLayout>();
    layout->setScrollDirection(FlowLayout::ScrollDirection::Horizontal);
    layout->setItemSize({100, 100});
    layout->setMinimumLineSpacing(0);
    // The view sits at (50, 100) in the window. Items 100 wide with no spacing put items 0 to 2 in
    // the first 250 points of content.
    Collection col(Rect::make(50, 100, 250, 100), layout);
    col.items->counts = {10};
    window->addSubview(col.view);
    col.view->layoutIfNeeded();

    auto shown = [&] { return col.view->indexPathsForVisibleItems(); };
    EXPECT_EQ(shown(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
    auto first = std::dynamic_pointer_cast<CountingCell>(col.view->cellForItem({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->superview(), col.view);
    EXPECT_EQ(first->frame(), Rect::make(0, 0, 100, 100));
    // Only the three shown items got cells.
    EXPECT_EQ(col.items->made, 3);

    col.view->setContentOffset({150, 0});  // items 1..3 meet 150..400; item 0 leaves, its cell shows item 3

    col.view->layoutIfNeeded();
    EXPECT_EQ(shown(), (std::vector<IndexPath>{{0, 1}, {0, 2}, {0, 3}}));
    // Item 0's cell went back to the pool and came out again for item 3: it was prepared once and
    // no new cell was made.
    EXPECT_EQ(col.view->cellForItem({0, 3}), first);
    EXPECT_EQ(first->prepared, 1);
    EXPECT_EQ(col.items->made, 3);
    // Item 3's content x of 300, minus the offset of 150, plus the view's x of 50, gives window x
    // 200.
    EXPECT_EQ(first->convertRectTo(first->bounds(), nullptr), Rect::make(200, 100, 100, 100));
    // Item 1 stayed shown, so its cell was not asked for again.
    EXPECT_EQ(col.items->asked[(IndexPath{0, 1})], 1);

    // Content point 350 lies in item 3, which spans 300 to 400; 1050 is past the last item, which
    // ends at 1000.
    EXPECT_EQ(col.view->indexPathForItemAtPoint({350, 50}), (IndexPath{0, 3}));
    EXPECT_FALSE(col.view->indexPathForItemAtPoint({1050, 50}));
    // Window x 250 is view x 200, which is content x 350 after the offset: item 3's cell.
    EXPECT_EQ(window->hitTest({250, 150}), first->contentView());
    velotra::testing::ScreenHarness screen;
    EXPECT_TRUE(screen.tap(first));
    EXPECT_EQ(col.items->selected, (std::vector<IndexPath>{{0, 3}}));
    EXPECT_TRUE(first->isSelected());
}
