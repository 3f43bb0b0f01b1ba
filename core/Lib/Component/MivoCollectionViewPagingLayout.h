#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/UI/FlowLayout.h>

namespace velotra {

/// A flow layout whose scrolls end with the item nearest the middle of the
/// visible width centred in it. Main thread only.
class VELOTRA_EXPORT MivoCollectionViewPagingLayout : public platform::FlowLayout {
public:
    MivoCollectionViewPagingLayout() = default;

    /// `targetContentOffsetForProposedContentOffset:withScrollingVelocity:` —
    /// the proposed offset moved so that the centre of the item nearest the
    /// middle (its centre x truncated to a whole number; the first of equal
    /// distances wins) lands in the middle of the collection view's width.
    /// Only items in the rectangle at (proposed x, 0) of the view's size count;
    /// with none there, or no collection view, the proposed offset is kept.
    /// The velocity is not used.
    platform::Point targetContentOffset(platform::Point proposed, platform::Point velocity) const override;
};

}  // namespace velotra
