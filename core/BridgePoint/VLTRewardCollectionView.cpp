/*
 * This grid shows a list of icons as sections of five, one section per row, each row centred by
 * inset margins. It acts as its own data source and delegate. create() builds the flow layout,
 * constructs the view, and then calls attach() to register the cell and wire itself in.
 * setRewardIcons() replaces the list and reloads, and every data-source answer is computed from
 * that list.
 */
#include <velotra/core/BridgePoint/VLTRewardCollectionView.h>

#include <velotra/core/BridgePoint/VLTRewardCollectionViewCell.h>
#include <velotra/platform/UI/FlowLayout.h>
#include <velotra/platform/UI/ImageView.h>

#include <algorithm>
#include <cmath>

namespace velotra {

using platform::IndexPath;

std::shared_ptr<VLTRewardCollectionView> VLTRewardCollectionView::create(platform::Rect frame) {
    auto layout = std::make_shared<platform::FlowLayout>();
    layout->setScrollDirection(platform::FlowLayout::ScrollDirection::Vertical);
    layout->setItemSize(platform::Size{kIconSize, kIconSize});
    // Zero line spacing places the rows directly under each other; kIconGap separates icons within
    // a row.
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(kIconGap);
    auto view = std::make_shared<VLTRewardCollectionView>(frame, layout);
    // This runs after make_shared because attach() calls shared_from_this(), which needs an owning
    // shared_ptr.
    view->attach();
    return view;
}

VLTRewardCollectionView::VLTRewardCollectionView(platform::Rect frame, std::shared_ptr<platform::FlowLayout> layout)
    : CollectionView(frame, std::move(layout)) {}

void VLTRewardCollectionView::attach() {
    auto self = std::static_pointer_cast<VLTRewardCollectionView>(shared_from_this());
    setBackgroundColor(platform::Color{0, 0, 0, 0});
    setShowsVerticalScrollIndicator(false);
    registerCell<VLTRewardCollectionViewCell>(kCellIdentifier);
    setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
}

void VLTRewardCollectionView::setRewardIcons(std::vector<std::shared_ptr<platform::Image>> icons) {
    rewardIcons_ = std::move(icons);
    reloadData();
}

double VLTRewardCollectionView::rowMargin() const {
    // Example: a width of 320 gives trunc(136 / 2) = 68. A width of 185 gives trunc(0.5) = 0, and
    // a width of 100 is clamped to 0.
    return std::max(0.0, std::trunc((bounds().size.width - kRowWidth) / 2));
}

int VLTRewardCollectionView::numberOfSections(platform::CollectionView&) {
    auto count = static_cast<int>(rewardIcons_.size());
    // This is a rounded-up division: 10 icons give 2 rows, 12 give 3, and 0 give none.
    return count / kIconsPerRow + (count % kIconsPerRow ? 1 : 0);
}

int VLTRewardCollectionView::numberOfItems(platform::CollectionView& view, int section) {
    auto count = static_cast<int>(rewardIcons_.size());
    int sections = numberOfSections(view);
    if (section < 0 || section >= sections) return 0;
    // Example: 12 icons give rows of 5, 5 and 2. With 10 icons the remainder is 0, so the last row
    // is full.
    if (section < sections - 1) return kIconsPerRow;
    int rest = count % kIconsPerRow;
    return rest ? rest : kIconsPerRow;
}

std::shared_ptr<platform::CollectionViewCell> VLTRewardCollectionView::cellForItem(platform::CollectionView& view,
                                                                                   IndexPath indexPath) {
    auto cell = view.dequeueReusableCell(kCellIdentifier, indexPath);
    // Converts the row and column back to the flat list position: section 1, item 2 gives index 7.
    auto index = static_cast<std::size_t>(indexPath.section) * kIconsPerRow + static_cast<std::size_t>(indexPath.item());
    // A foreign cell type, or an index past the list, gets no image and is returned as dequeued.
    if (auto reward = std::dynamic_pointer_cast<VLTRewardCollectionViewCell>(cell); reward && index < rewardIcons_.size())
        reward->imageView()->setImage(rewardIcons_[index]);
    return cell;
}

std::optional<platform::EdgeInsets> VLTRewardCollectionView::insetForSection(platform::CollectionView&,
                                                                             platform::FlowLayout&, int) {
    // The margin is read from the current bounds on each call, so a width change takes effect on
    // the next layout.
    double margin = rowMargin();
    return platform::EdgeInsets{0, margin, 0, margin};
}

}  // namespace velotra
