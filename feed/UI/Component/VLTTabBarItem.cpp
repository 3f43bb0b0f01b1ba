/*
 * Draws one tab as a title with an optional icon, centred together, and colours both from the
 * selected flag. initialize() must run setupAttribute() before setupView(), since the label's
 * first colour comes from the attributes. Every colour or selection setter then goes through
 * invalidate(), which applies the same colour to the label text and the icon tint.
 */
#include <velotra/feed/UI/Component/VLTTabBarItem.h>

#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>

namespace velotra {

using platform::Rect;

namespace {
constexpr double kIconTitleGap = 8;
}  // namespace

std::shared_ptr<VLTTabBarItem> VLTTabBarItem::tabBarItemWithTitle(std::string title,
                                                                  std::shared_ptr<platform::Image> iconImage) {
    auto item = std::make_shared<VLTTabBarItem>(std::move(title), std::move(iconImage));
    item->initialize();
    return item;
}

VLTTabBarItem::VLTTabBarItem(std::string title, std::shared_ptr<platform::Image> iconImage)
    : View(Rect{}), title_(std::move(title)), iconImage_(iconImage ? iconImage->withTemplateMode(true) : nullptr) {}

void VLTTabBarItem::initialize() {
    setupAttribute();
    setupView();
}

void VLTTabBarItem::setupAttribute() {
    normalTextColor_ = MivoColor::trn_gray_darkest();
    selectedTextColor_ = MivoColor::trn_Feed_theme_main();
}

void VLTTabBarItem::setupView() {
    iconView_ = std::make_shared<platform::ImageView>(Rect::make(0, 0, 20, 20));
    iconView_->setImage(iconImage_);
    iconView_->setContentMode(ContentMode::ScaleAspectFit);
    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setTextColor(normalTextColor_);
    titleLabel_->setText(title_);
    titleLabel_->setFont(platform::Font::system(14));
    addSubview(iconView_);
    addSubview(titleLabel_);
    invalidate();
}

void VLTTabBarItem::setIsSelected(bool selected) {
    selected_ = selected;
    invalidate();
}

void VLTTabBarItem::setSelectedTextColor(const platform::Color& color) {
    selectedTextColor_ = color;
    invalidate();
}

void VLTTabBarItem::setNormalTextColor(const platform::Color& color) {
    normalTextColor_ = color;
    invalidate();
}

void VLTTabBarItem::invalidate() {
    // Setters can run before setupView() creates the views; the colour is stored and applied once
    // setupView() calls invalidate().
    if (!titleLabel_) return;
    const auto& color = selected_ ? selectedTextColor_ : normalTextColor_;
    titleLabel_->setTextColor(color);
    iconView_->setTintColor(color);
}

void VLTTabBarItem::layoutSubviews() {
    View::layoutSubviews();
    if (!titleLabel_) return;
    if (iconImage_)
        layoutWithIcon();
    else
        layoutWithoutIcon();
}

void VLTTabBarItem::layoutWithoutIcon() {
    auto size = frame().size;
    auto title = titleLabel_->intrinsicContentSize();
    titleLabel_->setFrame(Rect::make((size.width - title.width) * 0.5, (size.height - title.height) * 0.5,
                                     title.width, title.height));
}

void VLTTabBarItem::layoutWithIcon() {
    auto size = frame().size;
    // The icon size comes from the image, not from the 20 x 20 frame the view was made with.
    auto icon = iconView_->intrinsicContentSize();
    auto title = titleLabel_->intrinsicContentSize();
    // Icon, gap and title are centred as one group: a width of 100 with a 24-point icon and a
    // title t wide gives icon x = (100 - (32 + t)) / 2, and the title starts 32 points further
    // right.
    double iconX = (size.width - (icon.width + kIconTitleGap + title.width)) * 0.5;
    iconView_->setFrame(Rect::make(iconX, (size.height - icon.height) * 0.5, icon.width, icon.height));
    titleLabel_->setFrame(Rect::make(iconX + icon.width + kIconTitleGap, (size.height - title.height) * 0.5,
                                     title.width, title.height));
}

}  // namespace velotra
