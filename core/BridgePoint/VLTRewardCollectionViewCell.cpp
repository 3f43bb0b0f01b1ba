/*
 * Each cell holds one image view pinned to all edges of its content view. prepareForReuse() clears
 * that image, so a recycled cell stays empty until cellForItem() gives it its next icon.
 */
#include <velotra/core/BridgePoint/VLTRewardCollectionViewCell.h>

#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/LayoutConstraint.h>

namespace velotra {

void VLTRewardCollectionViewCell::initialize() {
    imageView_ = std::make_shared<platform::ImageView>();
    imageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView()->addSubview(imageView_);
    platform::LayoutConstraint::pinEdges(imageView_, contentView());
}

void VLTRewardCollectionViewCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    if (imageView_) imageView_->setImage(nullptr);
}

}  // namespace velotra
