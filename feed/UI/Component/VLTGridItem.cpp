/*
 * A tappable icon tile: the icon and title are stacked at the top, in front of a hidden rounded
 * background pinned to all edges. A tap gesture toggles that background and the title's weight.
 * initialize() must run after construction because setupView() and setupLayout() call
 * shared_from_this(), and setupLayout() needs the subviews that setupView() made.
 */
#include <velotra/feed/UI/Component/VLTGridItem.h>

#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>

namespace velotra {

using platform::LayoutConstraint;

std::shared_ptr<VLTGridItem> VLTGridItem::create(std::string title, std::shared_ptr<platform::Image> icon) {
    auto item = std::make_shared<VLTGridItem>(std::move(title), std::move(icon));
    item->initialize();
    return item;
}

VLTGridItem::VLTGridItem(std::string title, std::shared_ptr<platform::Image> icon)
    : View(platform::Rect{}), title_(std::move(title)), icon_(std::move(icon)) {}

void VLTGridItem::initialize() {
    setupAttributes();
    setupView();
    setupLayout();
}

void VLTGridItem::setupAttributes() { setBackgroundColor(platform::Color::clear()); }

void VLTGridItem::setupView() {
    backgroundView_ = std::make_shared<platform::View>();
    // A radius of 28 is half the 56-point intrinsic size, so the background is a circle while the
    // tile keeps that size.
    backgroundView_->layer()->cornerRadius = 28;
    backgroundView_->setBackgroundColor(platform::Color::rgba(0.867, 0.871, 0.875, 1.0));
    backgroundView_->setHidden(true);
    iconView_ = std::make_shared<platform::ImageView>(icon_);
    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setText(title_);
    titleLabel_->setFont(platform::Font::system(12));
    for (const auto& v : {backgroundView_, std::static_pointer_cast<platform::View>(iconView_),
                          std::static_pointer_cast<platform::View>(titleLabel_)}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(v);
    }
    // The gesture closure holds the tile weakly, so the recognizer added to the tile does not keep
    // the tile alive.
    std::weak_ptr<VLTGridItem> weak = std::static_pointer_cast<VLTGridItem>(shared_from_this());
    auto tap = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleTapGesture();
    });
    addGestureRecognizer(tap);
}

void VLTGridItem::setupLayout() {
    LayoutConstraint::pinEdges(backgroundView_, shared_from_this());
    LayoutConstraint::activate({
        iconView_->widthAnchor().constraintEqualToConstant(20),
        iconView_->heightAnchor().constraintEqualToConstant(20),
        iconView_->topAnchor().constraintEqualTo(topAnchor(), 6),
        iconView_->centerXAnchor().constraintEqualTo(centerXAnchor()),
        titleLabel_->topAnchor().constraintEqualTo(iconView_->bottomAnchor(), 8),
        titleLabel_->centerXAnchor().constraintEqualTo(centerXAnchor()),
    });
}

void VLTGridItem::handleTapGesture() {
    // The visibility before the tap decides both changes. If the background was hidden, it is
    // shown and the title goes bold; if it was visible, it is hidden and the title returns to
    // regular 12.
    bool show = backgroundView_->isHidden();
    titleLabel_->setFont(show ? platform::Font::boldSystem(12) : platform::Font::system(12));
    backgroundView_->setHidden(!show);
}

}  // namespace velotra
