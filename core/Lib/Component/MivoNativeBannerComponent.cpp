/*
 * Lays out a banner with Auto Layout. Title and description labels are stacked in a text container
 * on the left, and a fixed-size icon view sits on the right, both centred vertically. The
 * constructor only makes the subviews. `create` then calls the virtual `initialize`, which adds
 * them (`setupView`) and only afterwards constrains them (`setupLayout`), because constraints can
 * only join views that already share a hierarchy. The setters pass their values straight into the
 * labels and the image view.
 */
#include <velotra/core/Lib/Component/MivoNativeBannerComponent.h>

#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>

namespace velotra {

using platform::Color;
using platform::LayoutConstraint;
using platform::Rect;

namespace {
constexpr double kMargin = 16;
constexpr double kIconSize = 48;
constexpr double kTextGap = 4;
// The labels' trailing edges stop this far inside the container, whose right edge is the icon's
// left edge.
constexpr double kIconGap = 8;  // between the texts' trailing edge and the icon
}  // namespace

// Construction and `initialize` are separate, so the virtual call reaches a subclass's override
// once the object is fully built.
std::shared_ptr<MivoNativeBannerComponent> MivoNativeBannerComponent::create(Rect frame) {
    auto banner = std::make_shared<MivoNativeBannerComponent>(frame);
    banner->initialize();
    return banner;
}

// The subviews are only allocated here: no styling, hierarchy or constraints yet.
MivoNativeBannerComponent::MivoNativeBannerComponent(Rect frame) : View(frame) {
    titleLabel_ = std::make_shared<platform::Label>();
    descriptionLabel_ = std::make_shared<platform::Label>();
    textContainer_ = std::make_shared<platform::View>();
    iconView_ = std::make_shared<platform::ImageView>();
}

void MivoNativeBannerComponent::initialize() {
    setupView();
    setupLayout();
}

void MivoNativeBannerComponent::setupView() {
    titleLabel_->setTextColor(Color{0, 0, 0, 0.86});
    titleLabel_->setFont(platform::Font::boldSystem(12));
    descriptionLabel_->setTextColor(Color{0.071, 0.565, 1.0, 1.0});
    descriptionLabel_->setFont(platform::Font::system(10));
    for (const auto& v : {std::static_pointer_cast<platform::View>(titleLabel_),
                          std::static_pointer_cast<platform::View>(descriptionLabel_)}) {
        // Each view is positioned by the constraints below, so its autoresizing mask must not add
        // constraints of its own.
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        textContainer_->addSubview(v);
    }
    textContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
    iconView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(textContainer_);
    addSubview(iconView_);
}

// The container's height comes from the title's top and the description's bottom, and it is
// centred vertically. The icon is 48 x 48 and 16 points from the trailing edge. In a 375-wide
// banner the icon starts at 375 - 16 - 48 = 311, and the labels end at 303.
void MivoNativeBannerComponent::setupLayout() {
    const auto& c = textContainer_;
    LayoutConstraint::activate({
        c->leadingAnchor().constraintEqualTo(leadingAnchor(), kMargin),
        c->centerYAnchor().constraintEqualTo(centerYAnchor()),
        c->rightAnchor().constraintEqualTo(iconView_->leftAnchor()),
        c->topAnchor().constraintEqualTo(titleLabel_->topAnchor()),
        c->bottomAnchor().constraintEqualTo(descriptionLabel_->bottomAnchor()),
        titleLabel_->leadingAnchor().constraintEqualTo(c->leadingAnchor()),
        titleLabel_->trailingAnchor().constraintEqualTo(c->trailingAnchor(), -kIconGap),
        descriptionLabel_->leadingAnchor().constraintEqualTo(titleLabel_->leadingAnchor()),
        descriptionLabel_->trailingAnchor().constraintEqualTo(titleLabel_->trailingAnchor()),
        descriptionLabel_->topAnchor().constraintEqualTo(titleLabel_->bottomAnchor(), kTextGap),
        iconView_->widthAnchor().constraintEqualToConstant(kIconSize),
        iconView_->heightAnchor().constraintEqualToConstant(kIconSize),
        iconView_->centerYAnchor().constraintEqualTo(centerYAnchor()),
        iconView_->trailingAnchor().constraintEqualTo(trailingAnchor(), -kMargin),
    });
}

void MivoNativeBannerComponent::setTitle(std::optional<std::string> title) {
    titleLabel_->setText(std::move(title));
    // A new text changes the label's intrinsic size, so the banner needs a new layout pass.
    setNeedsLayout();
}

void MivoNativeBannerComponent::setBody(std::optional<std::string> body) {
    descriptionLabel_->setText(std::move(body));
    setNeedsLayout();
}

// The icon's size is fixed by its constraints, so a new image needs no relayout.
void MivoNativeBannerComponent::setIcon(std::shared_ptr<platform::Image> icon) { iconView_->setImage(std::move(icon)); }

std::optional<std::string> MivoNativeBannerComponent::title() const { return titleLabel_->text(); }
std::optional<std::string> MivoNativeBannerComponent::body() const { return descriptionLabel_->text(); }
std::shared_ptr<platform::Image> MivoNativeBannerComponent::icon() const { return iconView_->image(); }

void MivoNativeBannerComponent::setBackgroundColor(const Color& color, double cornerRadius) {
    View::setBackgroundColor(color);
    // The radius is set on the layer; the banner's layer is used only here.
    layer()->cornerRadius = cornerRadius;
}

}  // namespace velotra
