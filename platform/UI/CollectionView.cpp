/*
 * Shows a scrolling view's items through a layout object, keeping cells only for items whose
 * frames meet the bounds. reloadData only marks a reload. The next layoutSubviews runs
 * prepareLayout, which recycles every shown cell, reads section and item counts, and prepares the
 * layout when it is invalid or the bounds size changed. layoutSubviews then returns unwanted cells
 * to the reuse pool and asks the data source for cells of newly wanted items. Selection is one
 * optional index path, applied to cells as they appear.
 */
#include <velotra/platform/UI/CollectionView.h>

#include <velotra/platform/Foundation/Log.h>

#include <algorithm>
#include <set>

namespace velotra::platform {

CollectionViewCell::~CollectionViewCell() = default;

CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    layout_ = std::move(layout);
    if (layout_) layout_->invalidateLayout();
    attachLayout();
    setNeedsLayout();
}

// Points the layout back at this view through a weak pointer. shared_from_this needs the view to
// be owned by a shared_ptr, so this runs from setCollectionViewLayout and from each prepareLayout,
// not from the constructor.
void CollectionView::attachLayout() {
    if (layout_ && layout_->collectionView_.lock().get() != this)
        layout_->collectionView_ = std::static_pointer_cast<CollectionView>(shared_from_this());
}

void CollectionView::registerCell(const std::string& identifier, ReusePool<CollectionViewCell>::Factory factory) {
    pool_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    auto cell = pool_.dequeue(identifier);
    if (!cell) log::write("Collection view: no cell registered for reuse identifier \"" + identifier + "\"");
    return cell;
}

// Only marks a reload; the counts are read at the next layout pass.
void CollectionView::setDataSource(const std::weak_ptr<CollectionViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void CollectionView::setDelegate(const std::weak_ptr<CollectionViewDelegate>& delegate) {
    // Stored as the scroll delegate. collectionDelegate casts it back, so a scroll delegate that
    // is not a CollectionViewDelegate gives null there. The layout is invalidated so the next pass
    // prepares it again with this delegate.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    if (layout_) layout_->invalidateLayout();
}

std::shared_ptr<CollectionViewDelegate> CollectionView::collectionDelegate() const {
    return std::dynamic_pointer_cast<CollectionViewDelegate>(delegate());
}

void CollectionView::reloadData() {
    reloadPending_ = true;
    setNeedsLayout();
}

int CollectionView::numberOfItems(int section) const {
    if (section < 0 || static_cast<std::size_t>(section) >= itemCounts_.size()) return 0;
    return itemCounts_[static_cast<std::size_t>(section)];
}

// Erases the map entry, so the caller must already hold an iterator past `it`.
void CollectionView::recycle(std::map<IndexPath, std::shared_ptr<CollectionViewCell>>::iterator it) {
    it->second->removeFromSuperview();
    pool_.recycle(std::move(it->second));
    visible_.erase(it);
}

void CollectionView::prepareLayout() {
    attachLayout();
    // A reload drops every shown cell and the selection. Negative counts from the data source
    // become 0, and with no data source there are no sections.
    if (reloadPending_) {
        reloadPending_ = false;
        while (!visible_.empty()) recycle(visible_.begin());
        selected_.reset();
        itemCounts_.clear();
        if (auto source = dataSource()) {
            int sections = std::max(0, source->numberOfSections(*this));
            for (int s = 0; s < sections; ++s) itemCounts_.push_back(std::max(0, source->numberOfItems(*this, s)));
        }
        if (layout_) layout_->invalidateLayout();
    }
    if (!layout_) return;
    // A change of bounds size invalidates the layout; preparedSize_ records the size it was last
    // prepared for.
    if (bounds().size != preparedSize_) layout_->invalidateLayout();
    if (!layout_->isValid()) {
        preparedSize_ = bounds().size;
        layout_->prepare();
    }
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Keeps this view alive while data-source and layout calls run.
    auto keep = shared_from_this();
    prepareLayout();
    if (!layout_) return;
    setContentSize(layout_->contentSize());
    Rect visible = bounds();
    std::map<IndexPath, Rect> wanted;
    for (const auto& attributes : layout_->attributesForElementsInRect(visible)) {
        if (attributes.category != LayoutAttributes::Category::Cell) continue;
        // Skips attributes for items beyond the counts of the last reload, which a stale layout
        // could still report.
        if (numberOfItems(attributes.indexPath.section) <= attributes.indexPath.item()) continue;
        // Only frames that really meet the bounds get cells, even if the layout returned more.
        if (attributes.frame.intersects(visible)) wanted[attributes.indexPath] = attributes.frame;
    }
    // Items scrolled out give their cells back first, so the new items reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        // next is taken before recycle erases the entry at it.
        auto next = std::next(it);
        if (!wanted.count(it->first)) recycle(it);
        it = next;
    }
    auto source = dataSource();
    for (const auto& [indexPath, frame] : wanted) {
        auto shown = visible_.find(indexPath);
        if (shown != visible_.end()) {
            // An item already shown keeps its cell and only gets the new frame.
            shown->second->setFrame(frame);
            continue;
        }
        // With no data source or a null cell, the item stays without a cell, a log line is
        // written, and the item is asked for again on the next pass.
        auto cell = source ? source->cellForItem(*this, indexPath) : nullptr;
        if (!cell) {
            log::write("Collection view: the data source gave no cell for an item");
            continue;
        }
        // A cell with no content view yet is installed before it is first shown.
        if (!cell->contentView()) cell->install({});
        cell->setSelected(selected_ == indexPath);
        cell->setFrame(frame);
        // The cell is added only when this view is not already its superview.
        if (cell->superview().get() != this) addSubview(cell);
        visible_[indexPath] = std::move(cell);
    }
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& [indexPath, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : visible_) paths.push_back(indexPath);
    return paths;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(IndexPath indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

// A linear search over shown cells; a cell that is not shown gives nullopt.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    for (const auto& [indexPath, shown] : visible_)
        if (shown.get() == &cell) return indexPath;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
    // Prepares first so hit-testing works before the first layout pass; the 1x1 rect at the point
    // asks the layout only for elements there.
    prepareLayout();
    if (!layout_) return std::nullopt;
    for (const auto& attributes : layout_->attributesForElementsInRect(Rect{point, {1, 1}}))
        if (attributes.category == LayoutAttributes::Category::Cell && attributes.frame.contains(point) &&
            attributes.indexPath.item() < numberOfItems(attributes.indexPath.section))
            return attributes.indexPath;
    return std::nullopt;
}

void CollectionView::selectItem(IndexPath indexPath) {
    // With selection off, or for an out-of-range item, nothing happens. Otherwise the old cell is
    // deselected before the new one is marked, then the delegate is told; keep holds the view
    // through that callback.
    if (!allowsSelection_ || indexPath.item() < 0 || indexPath.item() >= numberOfItems(indexPath.section)) return;
    auto keep = shared_from_this();
    if (selected_)
        if (auto old = cellForItem(*selected_)) old->setSelected(false);
    selected_ = indexPath;
    if (auto cell = cellForItem(indexPath)) cell->setSelected(true);
    if (auto delegate = collectionDelegate()) delegate->didSelectItem(*this, indexPath);
}

bool CollectionView::handleTap(Point point) {
    if (!allowsSelection_) return false;
    auto indexPath = indexPathForItemAtPoint(point);
    if (!indexPath) return false;
    selectItem(*indexPath);
    return true;
}

Point CollectionView::targetContentOffset(Point proposed, Point velocity) const {
    Point resting = ScrollView::targetContentOffset(proposed, velocity);
    // With paging on, the page target wins over the layout's.
    if (isPagingEnabled() || !layout_) return resting;
    // The override is const, but the layout may need preparing first, so const is cast away.
    auto self = const_cast<CollectionView*>(this);
    self->prepareLayout();
    return layout_->targetContentOffset(resting, velocity);
}

}  // namespace velotra::platform
