#pragma once

#include <velotra/platform/UI/CollectionView.h>
#include <velotra/platform/UI/Image.h>

#include <memory>
#include <vector>

namespace velotra {

/// The points dialog's grid of gift icons: rows of five 24 x 24 icons with
/// 16-point gaps (184 points a row), each row a section centred in the grid,
/// rows without a gap between them. It is its own data source and delegate;
/// selecting an icon does nothing. Main thread only.
class VLTRewardCollectionView : public platform::CollectionView,
                                               public platform::CollectionViewDataSource,
                                               public platform::CollectionViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "vlt_reward_cell_identifier";
    static constexpr int kIconsPerRow = 5;
    static constexpr double kIconSize = 24;
    static constexpr double kIconGap = 16;
    /// A row of five icons with their gaps.
    static constexpr double kRowWidth = kIconsPerRow * kIconSize + (kIconsPerRow - 1) * kIconGap;

    /// `initWithFrame:`: a vertical flow layout with 24 x 24 items.
    static std::shared_ptr<VLTRewardCollectionView> create(platform::Rect frame = {});
    VLTRewardCollectionView(platform::Rect frame, std::shared_ptr<platform::FlowLayout> layout);

    const std::vector<std::shared_ptr<platform::Image>>& rewardIcons() const { return rewardIcons_; }
    /// Keeps the list and reloads the grid.
    void setRewardIcons(std::vector<std::shared_ptr<platform::Image>> icons);

    /// The left and right margin of every row: trunc((width − 184) / 2), and
    /// 0 when the grid is narrower than a row.
    double rowMargin() const;

    using platform::CollectionView::cellForItem;
    using platform::CollectionView::numberOfItems;
    using platform::CollectionView::numberOfSections;

    // Data source and delegate.
    int numberOfSections(platform::CollectionView&) override;
    int numberOfItems(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&,
                                                              platform::IndexPath indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView&, platform::FlowLayout&,
                                                        int section) override;

    std::string className() const override { return "VLTRewardCollectionView"; }

private:
    void attach();
    std::vector<std::shared_ptr<platform::Image>> rewardIcons_;
};

}  // namespace velotra
