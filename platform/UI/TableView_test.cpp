#include <velotra/platform/UI/TableView.h>

#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace velotra::platform;

namespace {

class CountingCell : public TableViewCell {
public:
    int prepared = 0;
    bool initialized = false;
    std::shared_ptr<View> badge;
    void initialize() override {
        initialized = true;
        badge = std::make_shared<View>(Rect::make(10, 10, 20, 20));
        contentView()->addSubview(badge);
    }
    void prepareForReuse() override {
        TableViewCell::prepareForReuse();
        ++prepared;
    }
};

// Rows alternate between two reuse identifiers; heights and selection are recorded.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int rows = 0;
    std::map<int, double> heights;  // rows the delegate sizes
    std::map<int, int> asked;       // cellForRow calls per row
    std::vector<IndexPath> selected;
    std::set<CountingCell*> made;

    void install(TableView& table) {
        for (const char* id : {"even", "odd"})
            table.registerCell(id, [this] {
                auto cell = std::make_shared<CountingCell>();
                made.insert(cell.get());
                return cell;
            });
    }
    int numberOfRows(TableView&, int) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
        ++asked[ip.row];
        return table.dequeueReusableCell(ip.row % 2 ? "odd" : "even", ip);
    }
    std::optional<double> heightForRow(TableView&, IndexPath ip) override {
        auto it = heights.find(ip.row);
        if (it == heights.end()) return std::nullopt;
        return it->second;
    }
    void didSelectRow(TableView&, IndexPath ip) override { selected.push_back(ip); }
};

struct Table {
    std::shared_ptr<TableView> view;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    Table(Rect frame, int count) : view(std::make_shared<TableView>(frame)) {
        rows->rows = count;
        rows->install(*view);
        view->setDataSource(rows);
        view->setDelegate(rows);
        view->layoutIfNeeded();
    }
    std::set<int> shownRows() const {
        std::set<int> shown;
        for (const auto& ip : view->indexPathsForVisibleRows()) shown.insert(ip.row);
        return shown;
    }
};

}  // namespace

TEST(TableViewTest, ScrollingTenThousandRowsKeepsOnlyVisibleCellsAndAsksOncePerAppearance) {
    Table t(Rect::make(0, 0, 320, 600), 10000);
    t.rows->heights = {{3, 100}, {4, 0}, {9999, 80}};  // a tall row, an empty one, a different last row
    t.view->reloadData();
    t.rows->asked.clear();
    t.view->layoutIfNeeded();
    ASSERT_EQ(t.view->contentSize().height, 44 * 9997 + 100 + 80);

    std::map<int, int> expected;
    std::set<int> before;
    std::size_t mostShown = 0;
    auto check = [&] {
        auto shown = t.shownRows();
        for (int row : shown)
            if (!before.count(row)) ++expected[row];
        before = shown;
        mostShown = std::max(mostShown, shown.size());
        // Every shown row's cell is a subview at its content frame, and only those rows meet the bounds.
        Rect b = t.view->bounds();
        for (const auto& cell : t.view->visibleCells()) {
            auto ip = t.view->indexPathForCell(*cell);
            ASSERT_TRUE(ip);
            ASSERT_EQ(cell->superview(), t.view);
            ASSERT_EQ(cell->frame(), t.view->rectForRow(*ip));
            ASSERT_TRUE(cell->frame().intersects(b));
        }
        int firstHidden = shown.empty() ? 0 : *shown.rbegin() + 1;
        if (firstHidden < 10000) {
            ASSERT_GE(t.view->rectForRow({0, firstHidden}).minY(), b.maxY());
        }
    };
    check();
    double bottom = t.view->contentSize().height - 600;
    for (double y = 0; y < bottom; y += 37) {
        t.view->setContentOffset({0, y});
        t.view->layoutIfNeeded();
        check();
    }
    t.view->setContentOffset({0, bottom});
    t.view->layoutIfNeeded();
    check();
    EXPECT_TRUE(t.shownRows().count(9999));
    // Back up a little: the rows coming back into view are asked for again.
    for (double y = bottom; y > bottom - 300; y -= 50) {
        t.view->setContentOffset({0, y});
        t.view->layoutIfNeeded();
        check();
    }

    EXPECT_EQ(t.rows->asked, expected);
    EXPECT_EQ(t.rows->asked.count(4), 0u);  // a zero-height row never meets the bounds
    EXPECT_LE(mostShown, 15u);              // ceil(600 / 44) + 1
    EXPECT_LE(t.rows->made.size(), mostShown + 2);  // plus one per reuse identifier
    EXPECT_EQ(t.view->visibleCells().size() + t.view->pooledCellCount(), t.rows->made.size());
}

TEST(TableViewTest, PrepareForReuseRunsOnReusedCellsOnly) {
    Table t(Rect::make(0, 0, 320, 88), 10);  // two rows of 44 in view
    auto first = std::dynamic_pointer_cast<CountingCell>(t.view->cellForRow({0, 0}));
    auto second = std::dynamic_pointer_cast<CountingCell>(t.view->cellForRow({0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->initialized);
    EXPECT_EQ(first->reuseIdentifier(), "even");
    EXPECT_EQ(first->prepared + second->prepared, 0);

    t.view->setContentOffset({0, 88});  // rows 2 and 3 take the cells of rows 0 and 1

    t.view->layoutIfNeeded();
    EXPECT_EQ(t.view->cellForRow({0, 2}), first);
    EXPECT_EQ(t.view->cellForRow({0, 3}), second);
    EXPECT_EQ(first->prepared, 1);
    EXPECT_EQ(second->prepared, 1);

    t.view->setContentOffset({0, 110});  // row 4 is new to the screen but the pool is empty: a new cell

    t.view->layoutIfNeeded();
    auto fresh = std::dynamic_pointer_cast<CountingCell>(t.view->cellForRow({0, 4}));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->prepared, 0);
    EXPECT_EQ(t.rows->made.size(), 3u);

    t.view->reloadData();  // shown cells go back to the pool and are reused
    t.view->layoutIfNeeded();
    EXPECT_EQ(first->prepared + second->prepared + fresh->prepared, 5);
    EXPECT_EQ(t.rows->made.size(), 3u);
}

// What the impression tracker relies on: window rectangles and hits follow the scroll.
TEST(TableViewTest, CellsConvertToTheWindowAndAreHitOnlyWhileOnScreen) {
    auto window = std::make_shared<Window>(Rect::make(0, 0, 320, 480));
    window->setHidden(false);
    Table t(Rect::make(0, 60, 320, 400), 50);
    t.rows->heights = {};
    t.view->setRowHeight(100);
    window->addSubview(t.view);
    t.view->setContentOffset({0, 250});
    t.view->layoutIfNeeded();

    auto cell = std::dynamic_pointer_cast<CountingCell>(t.view->cellForRow({0, 3}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->convertRectTo(cell->bounds(), nullptr), Rect::make(0, 110, 320, 100));
    Point badgeCentre = cell->badge->convertPointTo({10, 10}, nullptr);
    EXPECT_EQ(badgeCentre, (Point{20, 130}));
    EXPECT_EQ(window->hitTest(badgeCentre), cell->badge);

    // Row 6 (600..700) is cut by the table's bottom edge (650): its badge at 620 is on screen,
    // a view lower in it is not.
    auto low = t.view->cellForRow({0, 6});
    ASSERT_TRUE(low);
    auto hidden = std::make_shared<View>(Rect::make(10, 50, 20, 20));
    low->contentView()->addSubview(hidden);
    EXPECT_EQ(window->hitTest(std::dynamic_pointer_cast<CountingCell>(low)->badge->convertPointTo({10, 10}, nullptr)),
              std::dynamic_pointer_cast<CountingCell>(low)->badge);
    Point hiddenCentre = hidden->convertPointTo({10, 10}, nullptr);
    EXPECT_EQ(hiddenCentre, (Point{20, 470}));
    EXPECT_NE(window->hitTest(hiddenCentre), hidden);

    // Scrolled away: row 3 has no cell and its old badge is out of the window.
    t.view->setContentOffset({0, 2000});
    t.view->layoutIfNeeded();
    EXPECT_FALSE(t.view->cellForRow({0, 3}));
    EXPECT_NE(window->hitTest(badgeCentre), cell->badge);
}

TEST(TableViewTest, AutomaticRowsMeasuredWhileScrollingMoveEveryRowBelowThem) {
    // Rows fit 20 to 80 points, every seventh none; the estimate is 50.
    auto fitted = [](int row) { return row % 7 == 3 ? 0.0 : 20.0 + (row % 5) * 15; };
    struct FittedCell : TableViewCell {
        std::function<double(int)> fit;
        double fittingHeight(double) const override { return fit(tag()); }
    };
    struct Source : TableViewDataSource {
        std::function<double(int)> fit;
        int numberOfRows(TableView&, int) override { return 3000; }
        std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
            auto cell = std::static_pointer_cast<FittedCell>(table.dequeueReusableCell("fitted", ip));
            cell->fit = fit;
            cell->setTag(ip.row);
            return cell;
        }
    };
    auto source = std::make_shared<Source>();
    source->fit = fitted;
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 320, 600));
    table->registerCell<FittedCell>("fitted");
    table->setRowHeight(TableView::kAutomaticDimension);
    table->setEstimatedRowHeight(50);
    table->setDataSource(source);
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRow({0, 2999}).size.height, 50);  // nothing below the screen measured

    for (double y = 0; y < table->contentSize().height; y += 250) {
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
        for (const auto& cell : table->visibleCells())
            ASSERT_EQ(cell->frame(), table->rectForRow(*table->indexPathForCell(*cell))) << y;
    }
    double top = 0;
    for (int row = 0; row < 3000; ++row) {
        ASSERT_EQ(table->rectForRow({0, row}), Rect::make(0, top, 320, fitted(row))) << row;
        if (fitted(row) > 0) {
            ASSERT_EQ(table->indexPathForRowAtPoint({1, top + fitted(row) / 2}), (IndexPath{0, row}));
        }
        top += fitted(row);
    }
    EXPECT_EQ(table->contentSize().height, top);
    EXPECT_EQ(table->indexPathForRowAtPoint({1, top}), std::nullopt);
    EXPECT_EQ(table->indexPathForRowAtPoint({1, 0}), (IndexPath{0, 0}));
}

TEST(TableViewTest, AutomaticRowsTakeTheCellsFittingHeightAndTapsSelect) {
    struct TallCell : CountingCell {
        double fittingHeight(double) const override { return 120; }
    };
    auto window = std::make_shared<Window>(Rect::make(0, 0, 320, 480));
    Table t(Rect::make(0, 0, 320, 480), 0);  // no cells made yet
    t.rows->rows = 20;
    t.view->registerCell("odd", [] { return std::make_shared<TallCell>(); });
    t.rows->heights = {{1, TableView::kAutomaticDimension}};
    t.view->setEstimatedRowHeight(50);
    t.view->reloadData();
    window->setHidden(false);
    window->addSubview(t.view);
    t.view->layoutIfNeeded();
    EXPECT_EQ(t.view->rectForRow({0, 1}), Rect::make(0, 44, 320, 120));
    EXPECT_EQ(t.view->cellForRow({0, 2})->frame(), Rect::make(0, 164, 320, 44));
    EXPECT_EQ(t.view->contentSize().height, 44 * 19 + 120);

    velotra::testing::ScreenHarness screen;
    EXPECT_TRUE(screen.tap(t.view->cellForRow({0, 2})));
    EXPECT_EQ(t.rows->selected, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_TRUE(t.view->cellForRow({0, 2})->isSelected());
    t.view->setAllowsSelection(false);
    EXPECT_FALSE(screen.tap(t.view->cellForRow({0, 3})));
    EXPECT_EQ(t.rows->selected.size(), 1u);

    // An identifier nobody registered gives no cell and says so.
    velotra::testing::LogCapture log;
    EXPECT_FALSE(t.view->dequeueReusableCell("nobody", {0, 0}));
    EXPECT_TRUE(log.contains("no cell registered for reuse identifier \"nobody\""));
}

// Rows whose height follows their width (a card's picture): a table made
// wider measures the rows in view again at once, and a row measured at the
// old width when it next comes into view; a row already measured at the
// width is not measured again.
TEST(TableViewTest, AWidthChangeMeasuresAutomaticRowsAgainAtTheNewWidth) {
    struct HalfWidthCell : TableViewCell {
        std::map<int, int>* measured = nullptr;
        double fittingHeight(double width) const override {
            ++(*measured)[tag()];
            return width / 2;
        }
    };
    struct Source : TableViewDataSource {
        std::map<int, int> measured;
        int numberOfRows(TableView&, int) override { return 20; }
        std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
            auto cell = std::static_pointer_cast<HalfWidthCell>(table.dequeueReusableCell("half", ip));
            cell->measured = &measured;
            cell->setTag(ip.row);
            return cell;
        }
    };
    auto source = std::make_shared<Source>();
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 320, 600));
    table->registerCell<HalfWidthCell>("half");
    table->setRowHeight(TableView::kAutomaticDimension);
    table->setDataSource(source);
    table->layoutIfNeeded();
    ASSERT_EQ(table->rectForRow({0, 0}), Rect::make(0, 0, 320, 160));
    ASSERT_EQ(source->measured, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));

    table->setFrame(Rect::make(0, 0, 430, 600));
    table->layoutIfNeeded();
    for (int row : {0, 1, 2}) {
        EXPECT_EQ(table->rectForRow({0, row}), Rect::make(0, 215.0 * row, 430, 215)) << row;
        EXPECT_EQ(table->cellForRow({0, row})->frame(), table->rectForRow({0, row})) << row;
    }
    EXPECT_EQ(table->cellForRow({0, 3}), nullptr) << "pushed out of view by the taller rows";
    EXPECT_EQ(table->rectForRow({0, 3}), Rect::make(0, 645, 430, 215));
    EXPECT_EQ(source->measured, (std::map<int, int>{{0, 2}, {1, 2}, {2, 2}, {3, 2}}));

    table->setContentOffset({0, 700});
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRow({0, 4}), Rect::make(0, 860, 430, 215));
    table->setContentOffset({0, 0});
    table->layoutIfNeeded();
    EXPECT_EQ(source->measured, (std::map<int, int>{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 1}}))
        << "each row once at each width it was shown at";
}

// Rows appended before a last row that stays last (a page at the end of a
// feed, before its load-more row): only the rows from the first that changed
// are asked for; the rows before keep their heights, measurements and cells,
// and every row's frame is where the heights put it.
TEST(TableViewTest, ReloadingRowsFromAnIndexAsksOnlyForThoseRows) {
    struct SizedCell : TableViewCell {
        double fittingHeight(double) const override { return 30.0 + (tag() % 4) * 10; }
    };
    struct Source : TableViewDataSource {
        int rows = 40;
        std::map<int, int> asked;
        int numberOfRows(TableView&, int) override { return rows; }
        std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
            ++asked[ip.row];
            auto cell = table.dequeueReusableCell("sized", ip);
            cell->setTag(ip.row);
            return cell;
        }
    };
    auto source = std::make_shared<Source>();
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 320, 400));
    table->registerCell<SizedCell>("sized");
    table->setRowHeight(TableView::kAutomaticDimension);
    table->setDataSource(source);
    table->layoutIfNeeded();
    // Every row measured once, the reader at the end.
    for (double y = 0; y < table->contentSize().height; y += 200) {
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
    }
    table->setContentOffset({0, table->maximumContentOffset().y});
    table->layoutIfNeeded();
    const auto shown = table->visibleCells();
    const auto before = source->asked;

    // Rows 39 on are replaced by 25 rows: 39 to 63.
    source->rows = 64;
    table->reloadRowsFrom(IndexPath{0, 39});
    table->layoutIfNeeded();
    for (int row = 0; row < 39; ++row) EXPECT_EQ(source->asked[row], before.at(row)) << "row " << row << " asked again";
    for (const auto& cell : shown)
        if (cell->tag() < 39) {
            EXPECT_EQ(table->cellForRow(IndexPath{0, cell->tag()}), cell) << cell->tag();
        }
    double top = 0;
    for (int row = 0; row < 64; ++row) {
        const double height = row < 39 || source->asked.count(row) ? 30.0 + (row % 4) * 10 : 44.0;
        ASSERT_EQ(table->rectForRow(IndexPath{0, row}), Rect::make(0, top, 320, height)) << row;
        top += height;
    }
    EXPECT_EQ(table->contentSize().height, top);

    // Fewer rows than the index: the table ends there.
    source->rows = 10;
    table->reloadRowsFrom(IndexPath{0, 39});
    table->layoutIfNeeded();
    EXPECT_EQ(table->numberOfRows(0), 10);
    EXPECT_EQ(table->contentSize().height, table->rectForRow(IndexPath{0, 9}).maxY());
}
