/*
 * Shows an image and sizes itself from it. With no image, the intrinsic size reports no metric and
 * sizeThatFits gives zero. Replacing the image invalidates the intrinsic size so layout asks
 * again.
 */
#include <velotra/platform/UI/ImageView.h>

namespace velotra::platform {

ImageView::ImageView() {
    userInteractionEnabled_ = false;
}

ImageView::ImageView(Rect frame) : View(frame) {
    userInteractionEnabled_ = false;
}

ImageView::ImageView(std::shared_ptr<Image> image) : ImageView() {
    // Only this constructor adopts the image's size as the frame; setImage leaves the frame
    // unchanged.
    if (image) setFrame(Rect{{}, image->size});
    image_ = std::move(image);
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    invalidateIntrinsicContentSize();
}

Size ImageView::intrinsicContentSize() const {
    if (!image_) return Size{kNoIntrinsicMetric, kNoIntrinsicMetric};
    return image_->size;
}

Size ImageView::sizeThatFits(Size) const {
    return image_ ? image_->size : Size{};
}

std::string ImageView::describeContent() const {
    if (!image_) return {};
    // A named image shows its name; an unnamed one falls back to its fill colour's description,
    // else "unnamed".
    std::string name = image_->name.empty() ? (image_->fillColor ? image_->fillColor->description() : "unnamed")
                                            : image_->name;
    return "image=" + name + (image_->isTemplate ? " template" : "");
}

}  // namespace velotra::platform
