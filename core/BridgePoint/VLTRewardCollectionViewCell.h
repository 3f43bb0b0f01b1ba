#pragma once

#include <velotra/platform/UI/CollectionView.h>

#include <memory>

namespace velotra {

namespace platform {
class ImageView;
}

/// One gift icon of the points dialog's grid: an image view filling the cell.
class VLTRewardCollectionViewCell : public platform::CollectionViewCell {
public:
    VLTRewardCollectionViewCell() = default;
    void initialize() override;
    void prepareForReuse() override;
    const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
    std::string className() const override { return "VLTRewardCollectionViewCell"; }

private:
    std::shared_ptr<platform::ImageView> imageView_;
};

}  // namespace velotra
