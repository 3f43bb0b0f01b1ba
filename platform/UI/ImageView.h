#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/Image.h>
#include <velotra/platform/UI/View.h>

#include <memory>

namespace velotra::platform {

/// Shows an image. Interaction is off by default; its intrinsic size is the
/// image's size. A template image takes the view's tint colour.
class VELOTRAPLATFORM_EXPORT ImageView : public View {
public:
    ImageView();
    explicit ImageView(Rect frame);
    explicit ImageView(std::shared_ptr<Image> image);

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    /// While it shows a picture.
    bool contentPaintsWholeArea() const override { return image_ != nullptr; }

protected:
    std::string describeContent() const override;

private:
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace velotra::platform
