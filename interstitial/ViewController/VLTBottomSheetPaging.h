#pragma once

// Not installed: the bottom sheet's carousel geometry, apart from its views.

#include <velotra/interstitial/VLTInterstitialConstants.h>
#include <velotra/platform/Foundation/Geometry.h>

#include <cstddef>
#include <cstdint>

namespace velotra {

/// The carousel's geometry for a collection view of `width` by `height`
/// showing `adCount` cards: one card at a time, its neighbours' edges visible.
struct VLTBottomSheetPaging {
    /// The left and right inset of the cards.
    static constexpr double kSideInset = 24.0;

    double width = 0;
    double height = 0;
    std::size_t adCount = 0;

    /// `cellWidth`: the width less both insets.
    double cellWidth() const { return width - 2 * kSideInset; }
    platform::Size cellSize() const { return {cellWidth(), height}; }
    /// One card and the spacing after it: the distance one page moves.
    double pageWidth() const { return cellWidth() + VLTBottomSheetCellSpacing; }
    /// The hidden paging view's bounds: from (24, 0), one page wide.
    platform::Rect pagingBounds() const { return platform::Rect::make(kSideInset, 0, pageWidth(), height); }
    /// The paging view's content size: a page per ad, by its frame's height.
    platform::Size pagingContentSize(double pagingFrameHeight) const {
        return {pageWidth() * static_cast<double>(adCount), pagingFrameHeight};
    }

    /// The page indicator's page for the paging view's content offset x and
    /// bounds width: the whole part of (x + half the width) divided, as whole
    /// numbers, by the whole part of the width, kept within [0, count - 1].
    /// When the width's whole part is 0 the page stays `current`.
    static std::int64_t currentPage(double offsetX, double boundsWidth, std::int64_t current, std::size_t count);
};

}  // namespace velotra
