/*
 * Builds the category picker row: initialize creates the picker and pins it 8 points below the
 * content's top, and every setter passes straight on to that picker. The picker is created even
 * when there is no content view, so the setters and fittingHeight can still reach it; it is only
 * left out of the view tree then.
 */
#include <velotra/feed/UI/Cell/VLTFeedCategoryPickerCell.h>

#include <velotra/platform/UI/LayoutConstraint.h>

namespace velotra {

namespace {
constexpr double kTopInset = 8;
}  // namespace

void VLTFeedCategoryPickerCell::initialize() {
    // White with zero alpha, so the row is transparent.
    setBackgroundColor(platform::Color{1, 1, 1, 0});
    const auto& content = contentView();
    // The picker starts with the content's frame, or an empty rect when the cell has no content
    // view.
    picker_ = VLTCategoryPicker::create(content ? content->frame() : platform::Rect{});
    if (!content) return;
    content->addSubview(picker_);
    picker_->setTranslatesAutoresizingMaskIntoConstraints(false);
    platform::LayoutConstraint::pinEdges(picker_, content, platform::EdgeInsets{kTopInset, 0, 0, 0});
}

void VLTFeedCategoryPickerCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    // A reused row's picker has no delegate until its new owner sets one.
    picker_->setDelegate({});
}

void VLTFeedCategoryPickerCell::setItems(const std::vector<std::string>& items) {
    // Skips when the names are equal and the picker already has its all-items view, which keeps
    // the chips and the selection. Otherwise it replaces them and asks for a new layout.
    if (picker_->items() == items && picker_->allItemView()) return;
    picker_->setItems(items);
    setNeedsLayout();
}

void VLTFeedCategoryPickerCell::setDelegate(const std::weak_ptr<VLTCategoryPickerDelegate>& delegate) {
    picker_->setDelegate(delegate);
}

void VLTFeedCategoryPickerCell::setBackgroundNormalColor(const std::optional<platform::Color>& color) {
    picker_->setBackgroundNormalColor(color);
}

void VLTFeedCategoryPickerCell::setBackgroundSelectedColor(const std::optional<platform::Color>& color) {
    picker_->setBackgroundSelectedColor(color);
}

void VLTFeedCategoryPickerCell::setTitleNormalColor(const std::optional<platform::Color>& color) {
    picker_->setTitleNormalColor(color);
}

void VLTFeedCategoryPickerCell::setTitleSelectedColor(const std::optional<platform::Color>& color) {
    picker_->setTitleSelectedColor(color);
}

double VLTFeedCategoryPickerCell::fittingHeight(double width) const {
    // The picker's height at that width plus the top inset; for example, 40 at 375 points gives
    // 48.
    return kTopInset + picker_->heightForWidth(width);
}

}  // namespace velotra
