/*
 * Tests the category picker, its chips, the feed cell that wraps it, the grid tile and the
 * left-aligned flow layout. Each is driven through ScreenHarness, which supplies a root view,
 * settle() to run layout, and tap(). The picker tests share a fixture: a 375-wide picker under the
 * root with a recording delegate attached. They check the single-selection rule and the reports,
 * the shared fit rule of layout and height, and the colour setters. The other tests check the chip
 * insets, the cell's reuse of identical names and its fitting height, the tile's toggle, and the
 * frames the flow layout produces.
 */
#include <velotra/feed/UI/Component/VLTCategoryPicker.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/feed/UI/Cell/VLTFeedCategoryPickerCell.h>
#include <velotra/feed/UI/Component/VLTCollectionViewLeftAlignedFlowLayout.h>
#include <velotra/feed/UI/Component/VLTGridItem.h>
#include <velotra/platform/UI/CollectionView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;

namespace {

// "all" is logged as a plain string, so both callbacks land in one ordered list that a test
// compares as a whole.
struct RecordingPickerDelegate : VLTCategoryPickerDelegate {
    void categoryPickerdidSelectAll(VLTCategoryPicker&) override { heard.push_back("all"); }
    void categoryPicker(VLTCategoryPicker&, const std::string& category) override { heard.push_back(category); }
    std::vector<std::string> heard;
};

// Collects the titles of the selected chips in order, with "?" for an untitled chip; a correct
// picker yields exactly one entry.
std::vector<std::string> selectedTitles(const VLTCategoryPicker& picker) {
    std::vector<std::string> out;
    for (const auto& chip : picker.itemViews())
        if (chip->isSelected()) out.push_back(chip->currentTitle().value_or("?"));
    return out;
}

// A name whose chip is `width` points wide: the default text measurer gives
// 7 points a character at 14 points, the chip adds 12 on each side.
std::string nameOfWidth(double width) { return std::string(static_cast<std::size_t>((width - 24) / 7), 'x'); }

struct CategoryPickerTest : ::testing::Test, velotra::testing::ScreenHarness {
    // The fixture holds the only strong reference to the delegate; the picker keeps it weakly.
    std::shared_ptr<VLTCategoryPicker> picker = VLTCategoryPicker::create(Rect::make(0, 100, 375, 200));
    std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
    // The expected "all" title is read from the same resource the picker uses, so the tests do not
    // depend on its wording.
    std::string all = MivoResource::localizedString("mv_category_picker_all");

    void SetUp() override {
        root->view()->addSubview(picker);
        picker->setDelegate(delegate);
    }
};

}  // namespace

TEST_F(CategoryPickerTest, OneChipIsSelectedAndEachChoiceIsReported) {
    // Even with no names, the "all" chip exists and is selected.
    picker->setItems({});
    settle();
    EXPECT_EQ(selectedTitles(*picker), std::vector<std::string>{all});

    picker->setItems({"SNS", "Mission"});
    settle();
    const auto& chips = picker->itemViews();
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0], picker->allItemView());
    struct Step {
        std::size_t chip;
        std::string heard;
        std::string selected;
    };
    // Tapping chip 2 a second time turns it off, so "all" is reported and selected. Tapping "all"
    // while it is already selected still reports it again.
    const Step steps[] = {
        {1, "SNS", "SNS"},          {2, "Mission", "Mission"}, {2, "all", all},  // a selected chip turns off
        {0, "all", all},            // "all" again reports again
        {1, "SNS", "SNS"},          {0, "all", all},
    };
    for (const auto& s : steps) {
        delegate->heard.clear();
        ASSERT_TRUE(tap(chips[s.chip]));
        EXPECT_EQ(delegate->heard, std::vector<std::string>{s.heard});
        EXPECT_EQ(selectedTitles(*picker), std::vector<std::string>{s.selected});
    }
}

TEST_F(CategoryPickerTest, LayoutAndHeightShareOneFitRule) {
    const double allWidth = VLTChip::createWithTitle(all)->intrinsicContentSize().width;
    ASSERT_EQ(VLTChip::createWithTitle(nameOfWidth(94))->intrinsicContentSize().width, 94);
    // After "all" and one chip of 94 the cursor stands at x.
    const double x = 4 + allWidth + 8 + 94 + 8;
    struct Case {
        const char* what;
        double pickerWidth;
        std::vector<double> chipWidths;  // after "all"
        int rows;
    };
    // At 4 points to spare the chip still fits, because fits() uses >=; at 3 it wraps. In the
    // 60-wide case the 94-point chip cannot follow "all", so it opens row 2 and stays there even
    // though it overflows, because it is the row's first chip.
    const Case cases[] = {
        {"fits with 4 points to spare", x + 94 + 4, {94, 94}, 1},
        {"ends 6 points from the edge", x + 94 + 6, {94, 94}, 1},
        {"ends 3 points from the edge", x + 94 + 3, {94, 94}, 2},
        {"three rows", x + 94 + 3, {94, 94, 94, 94, 94}, 3},
        {"a chip wider than the row takes a row of its own", 60, {94}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (double w : c.chipWidths) names.push_back(nameOfWidth(w));
        picker->setFrame(Rect::make(0, 100, c.pickerWidth, 300));
        picker->setItems(names);
        settle();
        const auto& chips = picker->itemViews();
        const double h = chips[0]->intrinsicContentSize().height;
        EXPECT_EQ(chips[0]->frame(), Rect::make(4, 4, allWidth, h));
        int rows = 1;
        // A chip on a new row must start at x 4, one row height plus 8 below the previous one. A
        // chip on the same row must start 8 after its neighbour. Any chip that is not first on its
        // row must end at least 4 points inside the edge.
        for (std::size_t i = 1; i < chips.size(); ++i) {
            auto previous = chips[i - 1]->frame();
            auto frame = chips[i]->frame();
            if (frame.minY() > previous.minY()) {
                ++rows;
                EXPECT_EQ(frame.origin, (Point{4, previous.minY() + h + 8}));
            } else {
                EXPECT_EQ(frame.minX(), previous.maxX() + 8);
            }
            if (frame.minX() > 4) {
                EXPECT_LE(frame.maxX() + 4, c.pickerWidth);
            }
        }
        EXPECT_EQ(rows, c.rows);
        // Both the measured height and the intrinsic height (taken at the frame width just set)
        // must equal rows × (chip height + 8), the same count the layout produced.
        EXPECT_DOUBLE_EQ(picker->heightForWidth(c.pickerWidth), c.rows * (h + 8));
        EXPECT_DOUBLE_EQ(picker->intrinsicContentSize().height, c.rows * (h + 8));
    }
}

TEST_F(CategoryPickerTest, ColoursFollowTheSettersAndNilKeepsThem) {
    picker->setItems({"SNS"});
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    picker->setTitleNormalColor(red);
    picker->setBackgroundSelectedColor(blue);
    // nullopt must leave the colours set just before it unchanged.
    picker->setTitleNormalColor(std::nullopt);
    picker->setBackgroundSelectedColor(std::nullopt);
    EXPECT_EQ(picker->titleNormalColor(), red);
    const auto& chip = picker->itemViews()[1];
    EXPECT_EQ(chip->titleColor(ControlState::Normal), red);
    EXPECT_EQ(chip->titleColor(ControlState::Selected), picker->titleSelectedColor());
    ASSERT_NE(chip->backgroundImage(ControlState::Selected), nullptr);
    // Chip backgrounds are images filled with the colour, so the test compares fillColor; the
    // highlighted state uses the selected background too.
    EXPECT_EQ(chip->backgroundImage(ControlState::Selected)->fillColor, blue);
    EXPECT_EQ(chip->backgroundImage(ControlState::Highlighted)->fillColor, blue);
}

// Without an image the chip has 8/12 content insets and a corner radius of 8. With an image, the
// left content inset drops to 8 and the title is shifted 4 points right. The title insets stay as
// they are after the image is removed. handleClick() flips the selection.
TEST(ChipTest, InsetsFollowTheImage) {
    auto chip = VLTChip::createWithTitle("SNS");
    EXPECT_EQ(chip->contentEdgeInsets(), (EdgeInsets{8, 12, 8, 12}));
    EXPECT_EQ(chip->layer()->cornerRadius, 8);
    chip->setImage(Image::filled(Color{0, 0, 0, 1}, Size{16, 16}), ControlState::Normal);
    EXPECT_EQ(chip->contentEdgeInsets(), (EdgeInsets{8, 8, 8, 12}));
    EXPECT_EQ(chip->titleEdgeInsets(), (EdgeInsets{0, 4, 0, -4}));
    chip->setImage(nullptr, ControlState::Normal);
    EXPECT_EQ(chip->contentEdgeInsets(), (EdgeInsets{8, 12, 8, 12}));
    EXPECT_EQ(chip->titleEdgeInsets(), (EdgeInsets{0, 4, 0, -4}));
    chip->handleClick();
    EXPECT_TRUE(chip->isSelected());
}

// Setting the same names again keeps the very same chip objects and the current choice; different
// names rebuild the chips with "all" selected. The cell's fitting height is 8 plus the picker's
// height at that width, so the 60-wide row is taller. prepareForReuse() detaches the picker's
// delegate.
TEST(FeedCategoryPickerCellTest, SameNamesKeepTheChoiceAndTheHeightFollowsTheRowWidth) {
    auto cell = ReusableCell::make<VLTFeedCategoryPickerCell>("category");
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    cell->setDelegate(delegate);
    cell->setItems({"SNS", "Mission"});
    velotra::testing::ScreenHarness harness;
    harness.root->view()->addSubview(cell);
    cell->setFrame(Rect::make(0, 100, 375, cell->fittingHeight(375)));
    harness.settle();
    auto chips = cell->picker()->itemViews();
    ASSERT_TRUE(harness.tap(chips[1]));
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"SNS"});

    cell->setItems({"SNS", "Mission"});
    EXPECT_EQ(cell->picker()->itemViews(), chips);
    EXPECT_TRUE(chips[1]->isSelected());
    cell->setItems({"SNS"});
    EXPECT_TRUE(cell->picker()->allItemView()->isSelected());

    // The picker is 8 points under the content's top; its height is that of its row width.
    for (double width : {60.0, 375.0})
        EXPECT_DOUBLE_EQ(cell->fittingHeight(width), 8 + cell->picker()->heightForWidth(width));
    EXPECT_GT(cell->fittingHeight(60), cell->fittingHeight(375));
    cell->setFrame(Rect::make(0, 0, 375, cell->fittingHeight(375)));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->picker()->frame(), Rect::make(0, 8, 375, cell->fittingHeight(375) - 8));

    cell->prepareForReuse();
    EXPECT_EQ(cell->picker()->delegate(), nullptr);
}

TEST(GridItemTest, ATapTogglesTheBackgroundAndTheBoldTitle) {
    velotra::testing::ScreenHarness harness;
    auto tile = VLTGridItem::create("Games", Image::filled(Color{0, 0, 0, 1}, Size{40, 40}));
    tile->setFrame(Rect::make(10, 100, 56, 56));
    harness.root->view()->addSubview(tile);
    harness.settle();
    // On a 56-point tile, the 20-point icon at x 18 is centred (18 + 20 + 18 = 56), and the title
    // starts at y 34.
    EXPECT_EQ(tile->iconView()->frame(), Rect::make(18, 6, 20, 20));
    EXPECT_EQ(tile->titleLabel()->frame().minY(), 34);
    EXPECT_TRUE(tile->backgroundView()->isHidden());
    ASSERT_TRUE(harness.tap(tile));
    EXPECT_FALSE(tile->backgroundView()->isHidden());
    EXPECT_TRUE(tile->titleLabel()->font().bold);
    ASSERT_TRUE(harness.tap(tile));
    EXPECT_TRUE(tile->backgroundView()->isHidden());
    EXPECT_FALSE(tile->titleLabel()->font().bold);
}

namespace {
// Serves one section of tiles whose sizes come from `sizes`, acting as both data source and size
// delegate.
struct Tiles : CollectionViewDataSource, CollectionViewDelegate {
    std::vector<Size> sizes;
    int numberOfItems(CollectionView&, int) override { return static_cast<int>(sizes.size()); }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, IndexPath ip) override {
        return view.dequeueReusableCell("tile", ip);
    }
    std::optional<Size> sizeForItem(CollectionView&, FlowLayout&, IndexPath ip) override {
        return sizes[static_cast<std::size_t>(ip.item())];
    }
};
}  // namespace

TEST(LeftAlignedFlowLayoutTest, LinesStartAtTheSectionInsetAndWrapAtTheWidth) {
    auto layout = std::make_shared<VLTCollectionViewLeftAlignedFlowLayout>();
    layout->setSectionInset(EdgeInsets{10, 5, 0, 5});
    layout->setMinimumInteritemSpacing(4);
    layout->setMinimumLineSpacing(6);
    auto view = std::make_shared<CollectionView>(Rect::make(0, 0, 200, 400), layout);
    auto tiles = std::make_shared<Tiles>();
    tiles->sizes = {{80, 30}, {80, 30}, {80, 30}, {50, 30}};
    view->registerCell<CollectionViewCell>("tile");
    view->setDataSource(tiles);
    view->setDelegate(tiles);
    view->layoutIfNeeded();
    // Row 1 starts at the 5-point inset and 10 from the top; the second tile is at 5 + 80 + 4 =
    // 89. A third 80-point tile would end at 253, past 195 (200 minus the 5-point right inset), so
    // it wraps to 10 + 30 + 6 = 46. Items are packed at exactly the minimum spacing from the left
    // rather than spread across the row.
    const Rect expected[] = {Rect::make(5, 10, 80, 30), Rect::make(89, 10, 80, 30), Rect::make(5, 46, 80, 30),
                             Rect::make(89, 46, 50, 30)};
    for (int i = 0; i < 4; ++i) {
        auto attributes = layout->attributesForItem(IndexPath{0, i});
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->frame, expected[i]) << i;
    }
    // The same frames whatever rect is asked for.
    auto lower = layout->attributesForElementsInRect(Rect::make(0, 45, 200, 10));
    ASSERT_EQ(lower.size(), 2u);
    EXPECT_EQ(lower[1].frame, expected[3]);
}
