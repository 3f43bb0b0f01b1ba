/*
 * Re-lays the flow layout's cells into left-aligned lines once per prepare() and answers every
 * later query from that cached list, so rect and item lookups never run the base layout again.
 */
#include <velotra/feed/UI/Component/VLTCollectionViewLeftAlignedFlowLayout.h>

#include <velotra/platform/UI/CollectionView.h>

#include <limits>

namespace velotra {

using platform::LayoutAttributes;
using platform::Rect;

void VLTCollectionViewLeftAlignedFlowLayout::prepare() {
    FlowLayout::prepare();
    // Every element, so a cell's line does not depend on the rect asked for.
    constexpr double kFar = std::numeric_limits<double>::max() / 4;
    // Each side reaches a quarter of the largest double and the size is twice that, so every
    // element is taken in while the width and height stay finite.
    aligned_ = FlowLayout::attributesForElementsInRect(Rect::make(-kFar, -kFar, 2 * kFar, 2 * kFar));
    auto view = collectionView();
    double contentWidth = view ? view->bounds().width() : 0;
    auto inset = sectionInset();
    double left = inset.left;
    double line = inset.top;
    for (auto& attributes : aligned_) {
        if (attributes.category != LayoutAttributes::Category::Cell) continue;
        auto size = attributes.frame.size;
        // Wrap example: with width 375, inset left 10, interitem spacing 8 and cells 200 wide, the
        // first cell sits at x 10 and left becomes 218. The next cell would end at 418, so it
        // drops one cell height plus the line spacing and starts again at x 10.
        if (size.width + left > contentWidth) {
            line += size.height + minimumLineSpacing();
            left = inset.left;
        }
        attributes.frame = Rect::make(left, line, size.width, size.height);
        left += size.width + minimumInteritemSpacing();
    }
}

std::vector<LayoutAttributes> VLTCollectionViewLeftAlignedFlowLayout::attributesForElementsInRect(Rect rect) const {
    std::vector<LayoutAttributes> found;
    for (const auto& attributes : aligned_)
        if (attributes.frame.intersects(rect)) found.push_back(attributes);
    return found;
}

std::optional<LayoutAttributes> VLTCollectionViewLeftAlignedFlowLayout::attributesForItem(
    platform::IndexPath indexPath) const {
    for (const auto& attributes : aligned_)
        if (attributes.category == LayoutAttributes::Category::Cell && attributes.indexPath == indexPath)
            return attributes;
    return std::nullopt;
}

}  // namespace velotra
