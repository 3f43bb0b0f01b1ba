/*
 * Gives a cell's default fitting height as its tallest content subview. Pinned subviews with a
 * non-negative intrinsic height count that height plus their top and bottom insets; all others
 * count their frame's bottom. The width is not used.
 */
#include <velotra/platform/UI/TableViewCell.h>

#include <algorithm>

namespace velotra::platform {

TableViewCell::~TableViewCell() = default;

double TableViewCell::fittingHeight(double) const {
    double height = 0;
    if (!contentView()) return height;
    for (const auto& sub : contentView()->subviews()) {
        const auto& pins = sub->pinnedInsets();
        double intrinsic = sub->intrinsicContentSize().height;
        if (pins && intrinsic >= 0)
            height = std::max(height, intrinsic + pins->top + pins->bottom);
        else
            height = std::max(height, sub->frame().maxY());
    }
    return height;
}

}  // namespace velotra::platform
