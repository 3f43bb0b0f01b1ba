/*
 * Exercises the tab bar on a harnessed screen: column and indicator layout, animated selection,
 * tapping, out-of-range indices, list edits and an empty bar. It then checks the item's centring
 * and tinting and the titles the tab item factory gives. A recording delegate and a bar subclass
 * that logs each layout pass's animation duration expose the delegate calls and the animation. The
 * helpers read titles from the list, from the subviews and from the selected items, so the three
 * can be compared.
 */
#include <velotra/feed/UI/Component/VLTTabBar.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/feed/UI/Component/VLTFeedTabBarItemFactory.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;

namespace {

struct RecordingTabDelegate : VLTTabBarDelegate {
    // Records the index as the bar holds it during the call, which shows the index is stored
    // before the delegate hears of it.
    void tabBar(VLTTabBar& bar, const std::shared_ptr<VLTTabBarItem>& item) override {
        picks.push_back(bar.selectedTabIndex());
        items.push_back(item);
    }
    std::vector<std::size_t> picks;
    std::vector<std::shared_ptr<VLTTabBarItem>> items;
};

// Records the animation each layout pass runs inside.
class RecordingTabBar : public VLTTabBar {
public:
    void layoutSubviews() override {
        VLTTabBar::layoutSubviews();
        // Sampled during each layout pass, so a pass run inside setSelectedTabIndex()'s animation
        // logs 0.3.
        durations.push_back(View::currentAnimationDuration());
    }
    std::vector<std::optional<double>> durations;
};

std::shared_ptr<VLTTabBarItem> item(const std::string& title) { return VLTTabBarItem::tabBarItemWithTitle(title, nullptr); }

std::vector<std::string> titles(const VLTTabBar& bar) {
    std::vector<std::string> out;
    for (const auto& i : bar.items()) out.push_back(i->title());
    return out;
}

// The items that are subviews of the bar, back to front.
std::vector<std::string> itemViews(const VLTTabBar& bar) {
    std::vector<std::string> out;
    // Subview order is back to front, so comparing this with titles() checks that the item views
    // follow the list order.
    for (const auto& v : bar.subviews())
        if (auto i = std::dynamic_pointer_cast<VLTTabBarItem>(v)) out.push_back(i->title());
    return out;
}

std::vector<std::string> selectedTitles(const VLTTabBar& bar) {
    std::vector<std::string> out;
    for (const auto& i : bar.items())
        if (i->isSelected()) out.push_back(i->title());
    return out;
}

struct TabBarTest : ::testing::Test, velotra::testing::ScreenHarness {
    std::shared_ptr<RecordingTabBar> bar = [] {
        // Built the way create() builds a bar, but as the recording subclass.
        auto b = std::make_shared<RecordingTabBar>();
        b->initialize();
        return b;
    }();
    std::shared_ptr<RecordingTabDelegate> delegate = std::make_shared<RecordingTabDelegate>();

    void SetUp() override {
        root->view()->addSubview(bar);
        // 300 points across the three items gives 100-point columns, and a height of 50 puts the
        // indicator at y 48.
        bar->setFrame(Rect::make(0, 100, 300, 50));
        bar->setItems({item("A"), item("B"), item("C")});
        bar->setDelegate(delegate);
        settle();
    }
};

}  // namespace

TEST_F(TabBarTest, EqualColumnsAndTheIndicatorUnderTheSelection) {
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(bar->items()[i]->frame(), Rect::make(100.0 * static_cast<double>(i), 0, 100, 50));
    EXPECT_EQ(bar->slidingTabIndicator()->frame(), Rect::make(0, 48, 100, 2));
    EXPECT_EQ(selectedTitles(*bar), std::vector<std::string>{"A"});

    bar->durations.clear();
    bar->setSelectedTabIndex(2);
    EXPECT_EQ(bar->slidingTabIndicator()->frame(), Rect::make(200, 48, 100, 2));
    EXPECT_EQ(selectedTitles(*bar), std::vector<std::string>{"C"});
    ASSERT_FALSE(bar->durations.empty());
    // The layout pass triggered inside setSelectedTabIndex() ran in the 0.3 s animation.
    EXPECT_EQ(bar->durations.back(), 0.3);

    // The selected tab again: the delegate hears it again.
    bar->setSelectedTabIndex(2);
    EXPECT_EQ(delegate->picks, (std::vector<std::size_t>{2, 2}));
    EXPECT_EQ(delegate->items.back(), bar->items()[2]);
}

TEST_F(TabBarTest, ATapSelectsTheTabOfItsColumn) {
    struct Case {
        double x, y;
        std::optional<std::size_t> picked;
    };
    // x 100 and 200 lie exactly on column edges: 100 is the left tab's width and the right tab's
    // 0, both excluded by the strict bounds. y never matters.
    const Case cases[] = {
        {50, 25, 0}, {150, 2, 1}, {299, 49, 2}, {1, 10, 0},
        {100, 25, std::nullopt},  // the boundary of two tabs selects neither
        {200, 40, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        delegate->picks.clear();
        EXPECT_TRUE(tap(bar, Point{c.x, c.y}));
        if (c.picked) {
            EXPECT_EQ(delegate->picks, std::vector<std::size_t>{*c.picked});
            EXPECT_EQ(bar->selectedTabIndex(), *c.picked);
        } else {
            EXPECT_TRUE(delegate->picks.empty());
        }
    }
}

TEST_F(TabBarTest, IndicesPastTheLastTabAreIgnored) {
    bar->setSelectedTabIndex(1);
    delegate->picks.clear();
    bar->setSelectedTabIndex(3);
    // -1 converted to size_t is the largest value, which still fails the index bound.
    bar->setSelectedTabIndex(static_cast<std::size_t>(-1));
    // Index 4 on three items is past the count, which insert rejects; 3 is past the last item,
    // which remove rejects.
    bar->insertTabBarItem(item("X"), 4);
    bar->removeTabBarItemAtIndex(3);
    EXPECT_TRUE(delegate->picks.empty());
    EXPECT_EQ(bar->selectedTabIndex(), 1u);
    EXPECT_EQ(titles(*bar), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(selectedTitles(*bar), std::vector<std::string>{"B"});
}

TEST_F(TabBarTest, InsertAndRemoveKeepTheViewsAndTheSelectionWithTheList) {
    bar->setSelectedTabIndex(1);  // B
    bar->insertTabBarItem(item("X"), 0);
    bar->addTabBarItem(item("Z"));
    settle();
    EXPECT_EQ(titles(*bar), (std::vector<std::string>{"X", "A", "B", "C", "Z"}));
    EXPECT_EQ(itemViews(*bar), titles(*bar));
    // X inserted before B moves B's index from 1 to 2; appending Z leaves it there.
    EXPECT_EQ(bar->selectedTabIndex(), 2u);
    EXPECT_EQ(selectedTitles(*bar), std::vector<std::string>{"B"});
    EXPECT_EQ(bar->subviews().back(), bar->slidingTabIndicator());
    // Five items share 300 points, 60 each: Z sits at 240 and the indicator under B at 120.
    EXPECT_EQ(bar->items()[4]->frame(), Rect::make(240, 0, 60, 50));
    EXPECT_EQ(bar->slidingTabIndicator()->frame(), Rect::make(120, 48, 60, 2));

    bar->removeTabBarItemAtIndex(0);  // before the selection
    EXPECT_EQ(selectedTitles(*bar), std::vector<std::string>{"B"});
    bar->removeTabBarItemAtIndex(1);  // the selection itself: C takes its place
    EXPECT_EQ(titles(*bar), (std::vector<std::string>{"A", "C", "Z"}));
    EXPECT_EQ(itemViews(*bar), titles(*bar));
    EXPECT_EQ(bar->selectedTabIndex(), 1u);
    EXPECT_EQ(selectedTitles(*bar), std::vector<std::string>{"C"});
    // Removing Z, which sits after the selection, leaves C selected.
    bar->removeTabBarItemAtIndex(2);
    bar->removeTabBarItemAtIndex(1);  // the last and selected: the new last
    EXPECT_EQ(selectedTitles(*bar), std::vector<std::string>{"A"});
    EXPECT_EQ(delegate->picks.size(), 1u);  // only the explicit selection

    // A new list replaces the old views and starts at the first tab.
    bar->setItems({item("P"), item("Q")});
    EXPECT_EQ(itemViews(*bar), (std::vector<std::string>{"P", "Q"}));
    EXPECT_EQ(bar->selectedTabIndex(), 0u);
    EXPECT_EQ(selectedTitles(*bar), std::vector<std::string>{"P"});
}

TEST_F(TabBarTest, AnEmptyBarLaysOutNothingAndSelectsNothing) {
    auto empty = VLTTabBar::create(Rect::make(0, 200, 300, 50));
    empty->setItems({});
    empty->setDelegate(delegate);
    root->view()->addSubview(empty);
    // Saved before layout: with no items layoutSubviews() returns early, so the indicator keeps
    // this frame.
    auto indicator = empty->slidingTabIndicator()->frame();
    empty->setNeedsLayout();
    empty->layoutIfNeeded();
    // Index 0 is past the last item of an empty list, so nothing is selected or reported.
    empty->setSelectedTabIndex(0);
    EXPECT_TRUE(tap(empty, Point{10, 10}));
    EXPECT_EQ(empty->slidingTabIndicator()->frame(), indicator);
    EXPECT_TRUE(delegate->picks.empty());
}

TEST(TabBarItemTest, TitleAloneOrBesideItsIconIsCentred) {
    auto plain = item("Offers");
    plain->setFrame(Rect::make(0, 0, 100, 50));
    plain->layoutIfNeeded();
    // The expected frames are built from the label's own measured size rather than from fixed
    // numbers.
    auto t = plain->titleLabel()->intrinsicContentSize();
    EXPECT_EQ(plain->titleLabel()->frame(),
              Rect::make((100 - t.width) / 2, (50 - t.height) / 2, t.width, t.height));

    // The icon takes the image's size, not the 20 x 20 it was made with.
    auto icon = Image::filled(Color{0, 0, 0, 1}, Size{24, 16});
    auto withIcon = VLTTabBarItem::tabBarItemWithTitle("Offers", icon);
    withIcon->setFrame(Rect::make(0, 0, 100, 50));
    withIcon->layoutIfNeeded();
    double x = (100 - (24 + 8 + t.width)) / 2;
    // y 17 is (50 - 16) / 2, and the title's x is the icon's x plus 24 + 8.
    EXPECT_EQ(withIcon->iconView()->frame(), Rect::make(x, 17, 24, 16));
    EXPECT_EQ(withIcon->titleLabel()->frame(), Rect::make(x + 32, (50 - t.height) / 2, t.width, t.height));
    EXPECT_TRUE(withIcon->iconImage()->isTemplate);

    // Selection colours the title and tints the icon.
    withIcon->setSelectedTextColor(Color{1, 0, 0, 1});
    withIcon->setIsSelected(true);
    EXPECT_EQ(withIcon->titleLabel()->textColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(withIcon->iconView()->tintColor(), (Color{1, 0, 0, 1}));
}

TEST(FeedTabBarItemFactoryTest, NamesFollowTheListLength) {
    const std::string home = MivoResource::localizedString("mv_feed_tab_home");
    const std::string offers = MivoResource::localizedString("mv_feed_tab_offer");
    const std::string shopping = MivoResource::localizedString("mv_feed_tab_shopping");
    struct Case {
        std::optional<std::vector<std::string>> names;
        std::vector<std::string> expected;  // home, offers, shopping
    };
    // A names list is used only when it has two or three entries; with two, the home title stays
    // and the pair replaces offers and shopping.
    const Case cases[] = {
        {std::nullopt, {home, offers, shopping}},
        {std::vector<std::string>{}, {home, offers, shopping}},
        {std::vector<std::string>{"X"}, {home, offers, shopping}},
        {std::vector<std::string>{"X", "Y"}, {home, "X", "Y"}},
        {std::vector<std::string>{"H", "X", "Y"}, {"H", "X", "Y"}},
        {std::vector<std::string>{"H", "X", "Y", "Z"}, {home, offers, shopping}},
    };
    for (const auto& c : cases) {
        auto factory = VLTFeedTabBarItemFactory::factoryWithTabNames(c.names);
        std::vector<std::string> got;
        // Types 0, 3 and 4 give the home, offers and shopping tabs; types 1 and 2 must carry the
        // offers title too.
        for (std::int32_t type : {0, 3, 4}) got.push_back(factory->createForTabType(type)->title());
        EXPECT_EQ(got, c.expected) << (c.names ? c.names->size() : 0);
        for (std::int32_t type : {1, 2}) EXPECT_EQ(factory->createForTabType(type)->title(), c.expected[1]);
    }
    auto factory = VLTFeedTabBarItemFactory::factoryWithTabNames(std::nullopt);
    // Types outside 0 to 4 produce no item.
    EXPECT_EQ(factory->createForTabType(5), nullptr);
    EXPECT_EQ(factory->createForTabType(-1), nullptr);
    ASSERT_NE(factory->createForTabType(4)->iconImage(), nullptr);
    // The shopping tab's icon is checked by its resource name.
    EXPECT_EQ(factory->createForTabType(4)->iconImage()->name, "mv_feed_tab_shopping_normal");
}
