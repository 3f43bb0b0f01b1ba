#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/IndexPath.h>
#include <velotra/platform/UI/ReusableCell.h>
#include <velotra/platform/UI/ScrollView.h>
#include <velotra/platform/UI/TableViewCell.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {

class TableView;

/// Where a table's rows come from.
class VELOTRAPLATFORM_EXPORT TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    /// numberOfSectionsInTableView: — 1 unless answered.
    virtual int numberOfSections(TableView&) { return 1; }
    /// tableView:numberOfRowsInSection:
    virtual int numberOfRows(TableView&, int section) = 0;
    /// tableView:cellForRowAtIndexPath: — normally a cell dequeued from the table.
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath indexPath) = 0;
};

/// Row heights, selection and (through ScrollViewDelegate) scrolling.
class VELOTRAPLATFORM_EXPORT TableViewDelegate : public ScrollViewDelegate {
public:
    /// tableView:heightForRowAtIndexPath: — nil: the table's rowHeight;
    /// TableView::kAutomaticDimension: the cell's fitting height.
    virtual std::optional<double> heightForRow(TableView&, IndexPath) { return std::nullopt; }
    /// tableView:estimatedHeightForRowAtIndexPath: — the height an automatic
    /// row has until its cell is measured; nil (or not above 0): the table's
    /// estimatedRowHeight. A delegate that remembers the heights its rows were
    /// measured at keeps the rows in place across a reload.
    virtual std::optional<double> estimatedHeightForRow(TableView&, IndexPath) { return std::nullopt; }
    /// tableView:didSelectRowAtIndexPath:
    virtual void didSelectRow(TableView&, IndexPath) {}
};

/// A vertical list of rows in sections. Only rows whose frames meet the
/// visible bounds have cells; they are subviews at their content frames, and
/// rows scrolled out give their cells back to the pool of their reuse
/// identifier. Cells are placed by the layout pass (layoutSubviews), which a
/// scroll or reloadData asks for. An automatic row is measured at the
/// table's width when its cell is first shown, and again when it is shown
/// (or still in view) at another width. Main thread only.
class VELOTRAPLATFORM_EXPORT TableView : public ScrollView {
public:
    /// A row height that means "as tall as its cell needs".
    static constexpr double kAutomaticDimension = -1;
    enum class Style { Plain = 0, Grouped = 1 };
    enum class SeparatorStyle { None = 0, SingleLine = 1 };

    explicit TableView(Rect frame = {}, Style style = Style::Plain) : ScrollView(frame), style_(style) {}
    ~TableView() override;

    Style style() const { return style_; }

    /// registerClass:forCellReuseIdentifier: — a later registration under the
    /// same identifier replaces the factory.
    void registerCell(const std::string& identifier, ReusePool<TableViewCell>::Factory factory);
    template <class T>
    void registerCell(const std::string& identifier) {
        registerCell(identifier, [] { return std::static_pointer_cast<TableViewCell>(std::make_shared<T>()); });
    }
    /// dequeueReusableCellWithIdentifier:forIndexPath: — a pooled cell of that
    /// identifier (after prepareForReuse) or a new one; null, with a log line,
    /// when nothing is registered under it.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);

    /// Held weakly.
    void setDataSource(const std::weak_ptr<TableViewDataSource>& dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    /// Held weakly; also the scroll delegate.
    void setDelegate(const std::weak_ptr<TableViewDelegate>& delegate);
    std::shared_ptr<TableViewDelegate> tableDelegate() const;

    /// The height of rows the delegate does not size (44 by default), or kAutomaticDimension.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    /// The height assumed for an automatic row until its cell has been measured.
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height) { estimatedRowHeight_ = height; }

    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style) { separatorStyle_ = style; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    /// Asks the data source again on the next layout pass; every cell shown
    /// goes back to the pool and the rows in view are asked for anew. Automatic
    /// rows start at their estimates again; an offset left past the new content
    /// is brought back to the content's end, so the last rows stay in view.
    void reloadData();
    /// The rows of the last section from `indexPath` on changed, their number
    /// too (rows appended before a last row, say): on the next layout pass the
    /// data source is asked for the section's count and those rows alone; the
    /// rows before keep their heights, measurements and cells. Its cost follows
    /// the rows that changed, not the table's length. An index in another
    /// section (or with a full reload pending) reloads the whole table.
    void reloadRowsFrom(IndexPath indexPath);

    int numberOfSections() const { return static_cast<int>(sectionStarts_.size()); }
    int numberOfRows(int section) const;
    /// The row's frame in content coordinates (zero for an unknown row).
    Rect rectForRow(IndexPath indexPath) const;
    /// The row at a point in content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;

    /// The cells shown, in row order.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    /// The cell shown for a row, else null.
    std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;

    /// selectRowAtIndexPath: as a user's tap does it: marks the cell selected
    /// and tells the delegate; nothing when selection is off or the row unknown.
    void selectRow(IndexPath indexPath);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

    /// Cells waiting in the reuse pools (for tests and the benchmark).
    std::size_t pooledCellCount() const { return pool_.pooledCount(); }

    void layoutSubviews() override;
    /// A tap on a row selects it.
    bool handleTap(Point point) override;

private:
    void reloadRows();
    /// The rows from flat index `from` on, asked anew (reloadRowsFrom).
    void reloadTail(std::size_t from);
    /// The top of a row in content coordinates; topOf(row count) is the content height.
    double topOf(std::size_t flat) const;
    /// The last k (0 to the row count) with topOf(k) <= y; 0 when y < 0.
    std::size_t lastTopAtOrAbove(double y) const;
    /// A measured row's height: the rows below move.
    void setHeight(std::size_t flat, double height);
    std::optional<IndexPath> indexPathOf(std::size_t flat) const;
    std::optional<std::size_t> flatIndexOf(IndexPath indexPath) const;
    double heightOfRow(TableViewDelegate* delegate, IndexPath indexPath, bool& automatic) const;
    /// Measures an automatic row's cell at `width` unless it was measured at it.
    void measure(std::size_t flat, const TableViewCell& cell, double width);

    Style style_;
    ReusePool<TableViewCell> pool_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    double rowHeight_ = 44;
    double estimatedRowHeight_ = 44;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    bool allowsSelection_ = true;
    bool reloadPending_ = true;
    std::optional<std::size_t> reloadFrom_;  // a tail reload pending, from this flat index

    // Row geometry, flat over the sections. The tops are prefix sums of the
    // heights, kept in a binary indexed tree: measuring a row and finding a
    // row's top or the row at an offset take logarithmic time, whatever the
    // number of rows below.
    std::vector<std::size_t> sectionStarts_;
    std::vector<double> heights_;
    std::vector<double> heightSums_;  // the tree, indexed from 1
    std::vector<bool> automatic_;       // rows sized by their cells
    std::vector<double> measuredWidth_;  // the width an automatic row was measured at; NaN: still at the estimate
    std::map<std::size_t, std::shared_ptr<TableViewCell>> visible_;
    std::optional<IndexPath> selected_;
};

}  // namespace velotra::platform
