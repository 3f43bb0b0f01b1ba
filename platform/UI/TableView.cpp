/*
 * Lays out a vertical table whose rows are stored flat across sections: sectionStarts_ holds each
 * section's first flat index, heights_ each row's height, and heightSums_ a binary indexed tree
 * over heights_, so a row's top and the row at an offset take logarithmic time. reloadData and
 * reloadRowsFrom only mark work. layoutSubviews then runs the full or tail reload, measures shown
 * automatic rows again at a new width, recycles cells that left the bounds, asks the data source
 * for rows newly in view, and re-frames every shown cell. Shown cells live in visible_, keyed by
 * flat index. A measured row goes through setHeight, which updates the tree and the content
 * height.
 */
#include <velotra/platform/UI/TableView.h>

#include <velotra/platform/Foundation/Log.h>

#include <algorithm>
#include <limits>

namespace velotra::platform {

TableView::~TableView() = default;

void TableView::registerCell(const std::string& identifier, ReusePool<TableViewCell>::Factory factory) {
    pool_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    auto cell = pool_.dequeue(identifier);
    if (!cell) log::write("Table view: no cell registered for reuse identifier \"" + identifier + "\"");
    return cell;
}

void TableView::setDataSource(const std::weak_ptr<TableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void TableView::setDelegate(const std::weak_ptr<TableViewDelegate>& delegate) {
    // The delegate is stored as the scroll view's delegate, and tableDelegate recovers it by
    // dynamic cast. A delegate that is not a TableViewDelegate, or one already expired, yields
    // null.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

std::shared_ptr<TableViewDelegate> TableView::tableDelegate() const {
    return std::dynamic_pointer_cast<TableViewDelegate>(delegate());
}

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    // Stored heights were fixed at the last reload, so every row must be asked again.
    reloadData();
}

void TableView::reloadData() {
    reloadPending_ = true;
    // A full reload covers any pending tail reload.
    reloadFrom_.reset();
    setNeedsLayout();
}

void TableView::reloadRowsFrom(IndexPath indexPath) {
    // A full reload is already pending and will ask for these rows too.
    if (reloadPending_) return;
    const auto section = static_cast<std::size_t>(indexPath.section);
    // Only the last section can be reloaded from a row. Any other section, a negative index, or a
    // table not yet laid out falls back to a full reload.
    if (indexPath.section < 0 || indexPath.row < 0 || sectionStarts_.empty() || section + 1 != sectionStarts_.size()) {
        reloadData();
        return;
    }
    const std::size_t flat =
        std::min(sectionStarts_[section] + static_cast<std::size_t>(indexPath.row), heights_.size());
    // Several calls before the next layout merge into the smallest index.
    reloadFrom_ = reloadFrom_ ? std::min(*reloadFrom_, flat) : flat;
    setNeedsLayout();
}

int TableView::numberOfRows(int section) const {
    if (section < 0 || static_cast<std::size_t>(section) >= sectionStarts_.size()) return 0;
    // The last section ends at the total row count. With starts {0, 5} and 8 rows, section 1 has 8
    // - 5 = 3 rows.
    std::size_t end = static_cast<std::size_t>(section) + 1 < sectionStarts_.size()
                          ? sectionStarts_[static_cast<std::size_t>(section) + 1]
                          : heights_.size();
    return static_cast<int>(end - sectionStarts_[static_cast<std::size_t>(section)]);
}

// A delegate answer overrides rowHeight_. A height equal to kAutomaticDimension marks the row
// automatic and returns the delegate's positive estimate, else estimatedRowHeight_ if it is above
// 0, else 44. Other negative heights become 0.
double TableView::heightOfRow(TableViewDelegate* delegate, IndexPath indexPath, bool& automatic) const {
    double height = rowHeight_;
    if (delegate)
        if (auto answered = delegate->heightForRow(const_cast<TableView&>(*this), indexPath)) height = *answered;
    automatic = height == kAutomaticDimension;
    if (automatic) {
        if (delegate)
            if (auto estimate = delegate->estimatedHeightForRow(const_cast<TableView&>(*this), indexPath))
                if (*estimate > 0) return *estimate;
        return estimatedRowHeight_ > 0 ? estimatedRowHeight_ : 44;
    }
    return std::max(0.0, height);
}

void TableView::reloadRows() {
    reloadPending_ = false;
    reloadFrom_.reset();
    for (auto& [flat, cell] : visible_) {
        cell->removeFromSuperview();
        pool_.recycle(cell);
    }
    visible_.clear();
    sectionStarts_.clear();
    heights_.clear();
    automatic_.clear();
    measuredWidth_.clear();
    selected_.reset();
    auto source = dataSource();
    auto delegate = tableDelegate();
    if (source) {
        // Negative section and row counts are treated as zero.
        int sections = std::max(0, source->numberOfSections(*this));
        for (int s = 0; s < sections; ++s) {
            sectionStarts_.push_back(heights_.size());
            int rows = std::max(0, source->numberOfRows(*this, s));
            for (int r = 0; r < rows; ++r) {
                bool automatic = false;
                heights_.push_back(heightOfRow(delegate.get(), IndexPath{s, r}, automatic));
                automatic_.push_back(automatic);
                // NaN equals no width, so measure always runs the first time the row is shown.
                measuredWidth_.push_back(std::numeric_limits<double>::quiet_NaN());
            }
        }
    }
    const std::size_t count = heights_.size();
    // The tree is built in linear time. Node i adds its own row, then passes its total to parent i
    // + lowbit(i). For heights 44, 100, 44: node 1 is 44 and adds to node 2, making 144; node 3 is
    // 44. topOf(3) = node 3 + node 2 = 188.
    heightSums_.assign(count + 1, 0);
    for (std::size_t i = 1; i <= count; ++i) {
        heightSums_[i] += heights_[i - 1];
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= count) heightSums_[parent] += heightSums_[i];
    }
    setContentSize(Size{bounds().width(), topOf(count)});
    // Shorter content leaves no offset past its end: nothing would be in view.
    const Point offset = contentOffset();
    const double last = maximumContentOffset().y;
    if (offset.y > last) setContentOffset(Point{offset.x, last});
}

void TableView::reloadTail(std::size_t from) {
    // Cells before `from` stay in place. Cells at or after it are recycled, and so is the
    // selection in that range.
    reloadFrom_.reset();
    for (auto it = visible_.lower_bound(from); it != visible_.end();) {
        it->second->removeFromSuperview();
        pool_.recycle(std::move(it->second));
        it = visible_.erase(it);
    }
    if (selected_)
        if (auto flat = flatIndexOf(*selected_); !flat || *flat >= from) selected_.reset();
    auto source = dataSource();
    auto delegate = tableDelegate();
    // reloadFrom_ is set only by reloadRowsFrom after it checks that sectionStarts_ is not empty,
    // so the last section exists here.
    const std::size_t section = sectionStarts_.size() - 1;
    const std::size_t start = sectionStarts_[section];
    const int rows = source ? std::max(0, source->numberOfRows(*this, static_cast<int>(section))) : 0;
    const std::size_t count = start + static_cast<std::size_t>(rows);
    // If the section now has fewer rows than `from`, the table ends at the new count.
    from = std::min(from, count);
    // The tops up to `from` stay; the tree's entries past it are made again
    // from the running tops of the rows asked anew.
    const double fromTop = topOf(from);
    heights_.resize(from);
    automatic_.resize(from);
    measuredWidth_.resize(from);
    for (std::size_t i = from; i < count; ++i) {
        bool automatic = false;
        heights_.push_back(heightOfRow(delegate.get(), IndexPath{static_cast<int>(section), static_cast<int>(i - start)},
                                       automatic));
        automatic_.push_back(automatic);
        measuredWidth_.push_back(std::numeric_limits<double>::quiet_NaN());
    }
    // Node i covers rows (below, i], where below = i - lowbit(i), so its sum is a difference of
    // tops. Nodes up to `from` cover only kept rows and are left as they are. For example, with
    // from = 5, node 6 gets tops[1] - topOf(4).
    heightSums_.resize(count + 1);
    std::vector<double> tops(count - from + 1);
    tops[0] = fromTop;
    for (std::size_t i = from + 1; i <= count; ++i) {
        tops[i - from] = tops[i - from - 1] + heights_[i - 1];
        const std::size_t below = i - (i & (~i + 1));
        heightSums_[i] = tops[i - from] - (below >= from ? tops[below - from] : topOf(below));
    }
    setContentSize(Size{bounds().width(), topOf(count)});
    const Point offset = contentOffset();
    const double last = maximumContentOffset().y;
    if (offset.y > last) setContentOffset(Point{offset.x, last});
}

double TableView::topOf(std::size_t flat) const {
    double top = 0;
    // Walks down by clearing the lowest set bit. For example, flat 6 reads nodes 6 and 4.
    for (std::size_t i = std::min(flat, heights_.size()); i > 0; i &= i - 1) top += heightSums_[i];
    return top;
}

// Descends the tree with power-of-two steps, taking a node whenever its sum still fits in what is
// left of y. Ties move past zero-height rows. Example: heights 44, 100, 44 and y = 50: node 2
// (144) is too big, node 1 (44) fits, so the result is 1. A y past the end returns the row count.
std::size_t TableView::lastTopAtOrAbove(double y) const {
    const std::size_t count = heights_.size();
    std::size_t step = 1;
    while (step * 2 <= count) step *= 2;
    std::size_t k = 0;
    for (; step > 0 && count > 0; step /= 2) {
        if (k + step <= count && heightSums_[k + step] <= y) {
            k += step;
            y -= heightSums_[k];
        }
    }
    return k;
}

void TableView::setHeight(std::size_t flat, double height) {
    const double change = height - heights_[flat];
    heights_[flat] = height;
    // The tree is indexed from 1, so row `flat` is node flat+1. The change climbs through parents
    // by adding lowbit.
    for (std::size_t i = flat + 1; i <= heights_.size(); i += i & (~i + 1)) heightSums_[i] += change;
    setContentSize(Size{bounds().width(), topOf(heights_.size())});
}

std::optional<IndexPath> TableView::indexPathOf(std::size_t flat) const {
    if (flat >= heights_.size() || sectionStarts_.empty()) return std::nullopt;
    // upper_bound minus one picks the last section starting at or before flat, which skips empty
    // sections. For starts {0, 3, 3}, flat 3 lands in section 2.
    auto it = std::upper_bound(sectionStarts_.begin(), sectionStarts_.end(), flat);
    auto section = static_cast<std::size_t>(it - sectionStarts_.begin()) - 1;
    return IndexPath{static_cast<int>(section), static_cast<int>(flat - sectionStarts_[section])};
}

std::optional<std::size_t> TableView::flatIndexOf(IndexPath indexPath) const {
    // numberOfRows returns 0 for an unknown section, so this rejects one before sectionStarts_ is
    // indexed.
    if (indexPath.row < 0 || indexPath.row >= numberOfRows(indexPath.section)) return std::nullopt;
    return sectionStarts_[static_cast<std::size_t>(indexPath.section)] + static_cast<std::size_t>(indexPath.row);
}

Rect TableView::rectForRow(IndexPath indexPath) const {
    auto flat = flatIndexOf(indexPath);
    if (!flat) return Rect{};
    return Rect::make(0, topOf(*flat), bounds().width(), heights_[*flat]);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
    if (heights_.empty() || point.x < 0 || point.x >= bounds().width() || point.y < 0) return std::nullopt;
    return indexPathOf(lastTopAtOrAbove(point.y));  // none past the last row
}

void TableView::measure(std::size_t flat, const TableViewCell& cell, double width) {
    // Rows of fixed height, and rows already measured at this width, are skipped.
    if (!automatic_[flat] || measuredWidth_[flat] == width) return;
    measuredWidth_[flat] = width;
    const double fitted = std::max(0.0, cell.fittingHeight(width));
    if (fitted != heights_[flat]) setHeight(flat, fitted);
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Holds the table alive while data source and delegate callbacks run.
    auto keep = shared_from_this();
    if (reloadPending_)
        reloadRows();
    else if (reloadFrom_)
        reloadTail(*reloadFrom_);
    // The content width follows the bounds when the width changes without a reload.
    if (contentSize().width != bounds().width()) setContentSize(Size{bounds().width(), topOf(heights_.size())});
    Rect visible = bounds();
    double width = visible.width();
    // A new width: the rows in view are measured again before anything is
    // placed (the others when they come into view).
    if (width > 0)
        for (const auto& [flat, cell] : visible_)
            if (flat < heights_.size()) measure(flat, *cell, width);
    // The first row whose bottom lies below the visible top.
    const std::size_t first = lastTopAtOrAbove(visible.minY());
    auto meets = [&](std::size_t i, double top) {
        // Zero-height rows and a zero width never get cells. A row that only touches an edge does
        // not count as in view.
        return heights_[i] > 0 && top < visible.maxY() && top + heights_[i] > visible.minY() && width > 0;
    };
    // Rows scrolled out give their cells back first, so the new rows reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first < heights_.size() && meets(it->first, topOf(it->first))) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        pool_.recycle(std::move(it->second));
        it = visible_.erase(it);
    }
    auto source = dataSource();
    for (std::size_t i = first; i < heights_.size(); ++i) {
        const double top = topOf(i);
        // Tops never decrease, so no later row can be in view.
        if (top >= visible.maxY()) break;
        // Rows that already have a cell are not asked for again.
        if (!meets(i, top) || visible_.count(i)) continue;
        auto indexPath = *indexPathOf(i);
        auto cell = source ? source->cellForRow(*this, indexPath) : nullptr;
        if (!cell) {
            log::write("Table view: the data source gave no cell for a row");
            continue;
        }
        // fittingHeight reads the content view, so a cell lacking one is installed before it is
        // measured.
        if (!cell->contentView()) cell->install({});
        measure(i, *cell, width);
        // Set on every appearance, since a reused cell may still show another row's selection.
        cell->setSelected(selected_ == indexPath);
        cell->setFrame(Rect::make(0, top, width, heights_[i]));
        if (cell->superview().get() != this) addSubview(cell);
        visible_[i] = std::move(cell);
    }
    // A measured row moves the rows below it.
    for (auto it = visible_.begin(); it != visible_.end();) {
        std::size_t i = it->first;
        const double top = topOf(i);
        if (!meets(i, top)) {
            it->second->removeFromSuperview();
            pool_.recycle(std::move(it->second));
            it = visible_.erase(it);
            continue;
        }
        it->second->setFrame(Rect::make(0, top, width, heights_[i]));
        ++it;
    }
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    cells.reserve(visible_.size());
    // The map is ordered by flat index, so the cells come out in row order.
    for (const auto& [flat, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& [flat, cell] : visible_) paths.push_back(*indexPathOf(flat));
    return paths;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) const {
    auto flat = flatIndexOf(indexPath);
    if (!flat) return nullptr;
    auto it = visible_.find(*flat);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [flat, shown] : visible_)
        if (shown.get() == &cell) return indexPathOf(flat);
    return std::nullopt;
}

void TableView::selectRow(IndexPath indexPath) {
    if (!allowsSelection_ || !flatIndexOf(indexPath)) return;
    // didSelectRow may drop the last outside reference to the table.
    auto keep = shared_from_this();
    // The old row is deselected only if its cell is still shown.
    if (selected_)
        if (auto old = cellForRow(*selected_)) old->setSelected(false);
    selected_ = indexPath;
    if (auto cell = cellForRow(indexPath)) cell->setSelected(true);
    if (auto delegate = tableDelegate()) delegate->didSelectRow(*this, indexPath);
}

bool TableView::handleTap(Point point) {
    // Returns false when selection is off or the point hits no row.
    if (!allowsSelection_) return false;
    auto indexPath = indexPathForRowAtPoint(point);
    if (!indexPath) return false;
    selectRow(*indexPath);
    return true;
}

}  // namespace velotra::platform
