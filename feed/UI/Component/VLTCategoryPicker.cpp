/*
 * Lays out category chips in wrapping rows, with an "all" chip first and one chip per name.
 * Exactly one chip is left selected and reported to a weakly held delegate. setItems() rebuilds
 * the chips through createView(), which routes each chip's tap to didSelectChip() through weak
 * pointers. Because createView() calls shared_from_this(), the picker must already be owned by a
 * shared_ptr, as create() ensures. heightForWidth() and layoutSubviews() apply the same fits()
 * rule, so the measured height matches where chips land. The four stored colours are pushed to
 * every chip by invalidate() whenever a setter changes one.
 */
#include <velotra/feed/UI/Component/VLTCategoryPicker.h>

#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/core/Lib/Resource/MivoResource.h>

namespace velotra {

using platform::ControlState;
using platform::Rect;

namespace {
// kMargin is both the inset from the picker's edges and the room a chip must leave before the
// right edge; kSpacing separates chips on a row and separates rows.
constexpr double kMargin = 4;
constexpr double kSpacing = 8;

// Whether a chip of width `w` starting at `x` fits on a row of width `width`.
bool fits(double width, double x, double w) { return width >= x + w + kMargin; }
}  // namespace

std::shared_ptr<VLTCategoryPicker> VLTCategoryPicker::create(Rect frame) {
    auto picker = std::make_shared<VLTCategoryPicker>(frame);
    picker->initialize();
    return picker;
}

VLTCategoryPicker::VLTCategoryPicker(Rect frame) : View(frame) {}

void VLTCategoryPicker::initialize() {
    itemViews_.clear();
    titleNormalColor_ = MivoColor::trn_Feed_theme_dark();
    titleSelectedColor_ = MivoColor::trn_Feed_theme_lighter();
    backgroundNormalColor_ = MivoColor::trn_Feed_theme_lighter();
    backgroundSelectedColor_ = MivoColor::trn_Feed_theme_dark();
}

void VLTCategoryPicker::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // Old chips leave the view hierarchy here; the new ones are added only by the next
    // layoutSubviews().
    for (const auto& chip : itemViews_) chip->removeFromSuperview();
    itemViews_.clear();
    // A fresh "all" chip is created and selected on every call, so any earlier choice is dropped.
    allItemView_ = createView(MivoResource::localizedString("mv_category_picker_all"));
    allItemView_->setSelected(true);
    itemViews_.push_back(allItemView_);
    for (const auto& name : items_) itemViews_.push_back(createView(name));
    // The chip count changed, so the height from heightForWidth() changes too.
    invalidateIntrinsicContentSize();
}

std::shared_ptr<VLTChip> VLTCategoryPicker::createView(const std::string& title) {
    auto chip = VLTChip::createWithTitle(title);
    updateChipColor(*chip);
    // The tap closure captures only weak pointers. The picker owns its chips, so a strong capture
    // would form a cycle and keep both alive; if either is gone, the tap does nothing.
    std::weak_ptr<VLTCategoryPicker> weakSelf = std::static_pointer_cast<VLTCategoryPicker>(shared_from_this());
    std::weak_ptr<VLTChip> weakChip = chip;
    chip->addTarget(shared_from_this(), "didSelectChip:",
                    [weakSelf, weakChip](platform::Control&) {
                        auto self = weakSelf.lock();
                        auto tapped = weakChip.lock();
                        if (self && tapped) self->didSelectChip(tapped);
                    },
                    platform::ControlEvent::TouchUpInside);
    return chip;
}

void VLTCategoryPicker::didSelectChip(const std::shared_ptr<VLTChip>& chip) {
    // The chip has already flipped its own state.
    bool category = chip != allItemView_ && chip->isSelected();
    for (const auto& c : itemViews_) c->setSelected(false);
    auto delegate = delegate_.lock();
    if (category) {
        chip->setSelected(true);
        // A chip without a title reports an empty category name.
        if (delegate) delegate->categoryPicker(*this, chip->currentTitle().value_or(""));
    } else {
        if (allItemView_) allItemView_->setSelected(true);
        if (delegate) delegate->categoryPickerdidSelectAll(*this);
    }
}

void VLTCategoryPicker::updateChipColor(VLTChip& chip) const {
    // The selected colours also fill the third state, which the tests read back as highlighted.
    chip.setTitleColor(titleNormalColor_, titleSelectedColor_, titleSelectedColor_);
    chip.setBackgroundColor(backgroundNormalColor_, backgroundSelectedColor_, backgroundSelectedColor_);
}

void VLTCategoryPicker::invalidate() {
    for (const auto& chip : itemViews_) updateChipColor(*chip);
}

void VLTCategoryPicker::setBackgroundNormalColor(const std::optional<platform::Color>& color) {
    // A nullopt colour returns before anything changes, so neither the stored colour nor the chips
    // are touched.
    if (!color) return;
    backgroundNormalColor_ = *color;
    invalidate();
}

void VLTCategoryPicker::setBackgroundSelectedColor(const std::optional<platform::Color>& color) {
    if (!color) return;
    backgroundSelectedColor_ = *color;
    invalidate();
}

void VLTCategoryPicker::setTitleNormalColor(const std::optional<platform::Color>& color) {
    if (!color) return;
    titleNormalColor_ = *color;
    invalidate();
}

void VLTCategoryPicker::setTitleSelectedColor(const std::optional<platform::Color>& color) {
    if (!color) return;
    titleSelectedColor_ = *color;
    invalidate();
}

// The cursor starts a new row only if a chip does not fit and the row already holds a chip. A chip
// wider than the row therefore takes a row of its own rather than leaving an empty row. Every row
// is counted at the first chip's height, so chips are assumed equally tall. Example: 2 rows of
// 33-point chips give 2 × (33 + 8) = 82.
double VLTCategoryPicker::heightForWidth(double width) const {
    if (itemViews_.empty()) return 0;
    int rows = 1;
    double x = kMargin;
    for (const auto& chip : itemViews_) {
        double w = chip->intrinsicContentSize().width;
        if (!fits(width, x, w) && x > kMargin) {
            ++rows;
            x = kMargin;
        }
        x += w + kSpacing;
    }
    return rows * (itemViews_.front()->intrinsicContentSize().height + kSpacing);
}

platform::Size VLTCategoryPicker::intrinsicContentSize() const {
    // The height is measured at the current frame width, so the frame must be sized before this is
    // read.
    return platform::Size{frame().width(), heightForWidth(frame().width())};
}

void VLTCategoryPicker::layoutSubviews() {
    View::layoutSubviews();
    double width = frame().width();
    double x = kMargin;
    double y = kMargin;
    for (const auto& chip : itemViews_) {
        auto size = chip->intrinsicContentSize();
        // This mirrors heightForWidth() so the placed rows match the measured height; the row
        // advances by the height of the chip being wrapped.
        if (!fits(width, x, size.width) && x > kMargin) {
            y += size.height + kSpacing;
            x = kMargin;
        }
        chip->setFrame(Rect::make(x, y, size.width, size.height));
        x += size.width + kSpacing;
        // Chips made by setItems() are attached here on their first layout.
        if (chip->superview().get() != this) addSubview(chip);
    }
}

}  // namespace velotra
