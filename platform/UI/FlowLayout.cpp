/*
 * Lays out collection items in lines: prepare walks every section and item once, placing each item
 * after the previous one along the line and starting a new line when the next would pass the
 * section's trailing inset, then caches the frames and the content size. The query methods only
 * read that cache, so they reflect the state as of the last prepare.
 */
#include <velotra/platform/UI/FlowLayout.h>

#include <velotra/platform/UI/CollectionView.h>

#include <algorithm>

namespace velotra::platform {

FlowLayout::~FlowLayout() = default;

void FlowLayout::prepare() {
    CollectionViewLayout::prepare();
    // Cleared first so a layout with no collection view reports no items and a zero content size.
    items_.clear();
    contentSize_ = {};
    auto view = collectionView();
    if (!view) return;
    auto delegate = view->collectionDelegate();
    bool vertical = direction_ == ScrollDirection::Vertical;
    Size visible = view->bounds().size;
    // Measured along the lines (across) and along the scroll (down).
    double acrossExtent = vertical ? visible.width : visible.height;
    double down = 0;
    for (int s = 0; s < view->numberOfSections(); ++s) {
        EdgeInsets inset = sectionInset_;
        double lineSpacing = lineSpacing_;
        double interitem = interitemSpacing_;
        if (delegate) {
            // Each per-section answer that is absent keeps the layout's own property.
            inset = delegate->insetForSection(*view, *this, s).value_or(inset);
            lineSpacing = delegate->minimumLineSpacing(*view, *this, s).value_or(lineSpacing);
            interitem = delegate->minimumInteritemSpacing(*view, *this, s).value_or(interitem);
        }
        double acrossStart = vertical ? inset.left : inset.top;
        double acrossEnd = acrossExtent - (vertical ? inset.right : inset.bottom);
        down += vertical ? inset.top : inset.left;
        double across = acrossStart;
        double lineDepth = 0;
        bool lineEmpty = true;
        int items = view->numberOfItems(s);
        for (int i = 0; i < items; ++i) {
            IndexPath indexPath{s, i};
            Size size = itemSize_;
            if (delegate) size = delegate->sizeForItem(*view, *this, indexPath).value_or(size);
            double itemAcross = vertical ? size.width : size.height;
            double itemDown = vertical ? size.height : size.width;
            // Wraps only when the line already holds an item, so an item wider than the line still
            // gets a line of its own. Example: vertical, width 320, no insets, items 100 wide,
            // spacing 10: items start at 0, 110 and 220; after the third, across is 320 and 320 +
            // 10 + 100 = 430 > 320, so the fourth wraps.
            if (!lineEmpty && across + interitem + itemAcross > acrossEnd) {
                down += lineDepth + lineSpacing;
                across = acrossStart;
                lineDepth = 0;
                lineEmpty = true;
            }
            if (!lineEmpty) across += interitem;
            Rect frame = vertical ? Rect::make(across, down, size.width, size.height)
                                  : Rect::make(down, across, size.width, size.height);
            items_.push_back(LayoutAttributes{indexPath, frame});
            across += itemAcross;
            lineDepth = std::max(lineDepth, itemDown);
            lineEmpty = false;
        }
        down += lineDepth + (vertical ? inset.bottom : inset.right);
    }
    contentSize_ = vertical ? Size{visible.width, down} : Size{down, visible.height};
}

Size FlowLayout::contentSize() const {
    return contentSize_;
}

std::vector<LayoutAttributes> FlowLayout::attributesForElementsInRect(Rect rect) const {
    std::vector<LayoutAttributes> found;
    for (const auto& item : items_)
        if (item.frame.intersects(rect)) found.push_back(item);
    return found;
}

// Binary search over items_, which prepare appends in section then item order.
std::optional<LayoutAttributes> FlowLayout::attributesForItem(IndexPath indexPath) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), indexPath,
                               [](const LayoutAttributes& a, IndexPath ip) { return a.indexPath < ip; });
    if (it == items_.end() || it->indexPath != indexPath) return std::nullopt;
    return *it;
}

}  // namespace velotra::platform
