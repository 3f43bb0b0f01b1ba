/*
 * Records an optional blur style and lazily makes one content subview, which each layout pass
 * keeps at the view's full bounds.
 */
#include <velotra/platform/UI/VisualEffectView.h>

namespace velotra::platform {

VisualEffectView::VisualEffectView(std::optional<BlurStyle> blur) : blur_(blur) {}

std::shared_ptr<View> VisualEffectView::contentView() {
    if (!content_) {
        content_ = std::make_shared<View>(Rect{{}, bounds().size});
        addSubview(content_);
    }
    return content_;
}

void VisualEffectView::layoutSubviews() {
    if (content_) content_->setFrame(Rect{{}, bounds().size});
}

std::string VisualEffectView::describeContent() const {
    if (!blur_) return "no effect";
    // The style prints as its enum number, so Regular reads "blur=4".
    return "blur=" + std::to_string(static_cast<int>(*blur_));
}

}  // namespace velotra::platform
