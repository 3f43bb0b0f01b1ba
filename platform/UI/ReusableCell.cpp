/*
 * Keeps a reusable cell's content view sized to the cell and builds it once at install. Resets
 * selection and highlight on reuse, and cancels the image loads of the cell's image views when it
 * leaves the screen.
 */
#include <velotra/platform/UI/ReusableCell.h>

#include <velotra/platform/UI/ImageLoader.h>
#include <velotra/platform/UI/ImageView.h>

namespace velotra::platform {

ReusableCell::~ReusableCell() = default;

void ReusableCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
}

void ReusableCell::setFrame(Rect frame) {
    View::setFrame(frame);
    // A frame of (10, 20, 320, 44) gives the content view (0, 0, 320, 44).
    if (contentView_) contentView_->setFrame(Rect{{}, frame.size});
}

void ReusableCell::setBounds(Rect bounds) {
    View::setBounds(bounds);
    if (contentView_) contentView_->setFrame(Rect{{}, bounds.size});
}

void ReusableCell::install(const std::string& reuseIdentifier) {
    // A cell already installed keeps its first identifier and content view.
    if (contentView_) return;
    reuseIdentifier_ = reuseIdentifier;
    contentView_ = std::make_shared<View>(Rect{{}, bounds().size});
    addSubview(contentView_);
    initialize();
}

namespace {
// Walks the whole subtree, so image views nested at any depth are cancelled.
void cancelImageLoads(const std::shared_ptr<View>& view, ImageLoader& loader) {
    if (auto image = std::dynamic_pointer_cast<ImageView>(view)) loader.cancelLoad(image);
    for (const auto& sub : view->subviews()) cancelImageLoads(sub, loader);
}
}  // namespace

void ReusableCell::didLeaveScreen() {
    // With no shared loader, nothing is cancelled.
    if (auto loader = ImageLoader::shared()) cancelImageLoads(shared_from_this(), *loader);
}

}  // namespace velotra::platform
