#include <velotra/platform/UI/ReusableCell.h>

namespace velotra::platform {

ReusableCell::~ReusableCell() = default;

void ReusableCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
}

void ReusableCell::setFrame(Rect frame) {
    View::setFrame(frame);
    if (contentView_) contentView_->setFrame(Rect{{}, frame.size});
}

void ReusableCell::setBounds(Rect bounds) {
    View::setBounds(bounds);
    if (contentView_) contentView_->setFrame(Rect{{}, bounds.size});
}

void ReusableCell::install(const std::string& reuseIdentifier) {
    if (contentView_) return;
    reuseIdentifier_ = reuseIdentifier;
    contentView_ = std::make_shared<View>(Rect{{}, bounds().size});
    addSubview(contentView_);
    initialize();
}

}  // namespace velotra::platform
