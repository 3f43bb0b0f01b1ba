/*
 * Builds the feed's default error view: a centred container holding a picture, a title and a
 * description. initialize() runs setupView(), which creates the views and fills them, then
 * layoutView(), which constrains them. The contents come from the virtual getters, which return
 * the setter's value if one is assigned and the bundled resource otherwise. showContents() pushes
 * them into the views when the view is built and again after each setter. Setters called before
 * the view is built only store their value.
 */
#include <velotra/feed/DefaultViews/VLTFeedDefaultErrorView.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>

namespace velotra {

using platform::LayoutConstraint;

namespace {
// The platform's standard grey.
const platform::Color kGrey{0.5, 0.5, 0.5, 1};
}  // namespace

VLTFeedDefaultErrorView::VLTFeedDefaultErrorView(platform::Rect frame) : VLTFeedErrorView(frame) {}

void VLTFeedDefaultErrorView::initialize() {
    setupView();
    layoutView();
}

std::shared_ptr<platform::Image> VLTFeedDefaultErrorView::errorImage() const {
    // A null assigned image falls back to the "feed_empty" resource.
    return assignedImage_ ? assignedImage_ : MivoResource::imageWithName("feed_empty");
}

std::string VLTFeedDefaultErrorView::errorTitleText() const {
    // Only std::nullopt falls back to the localized string. An assigned empty string is shown as
    // it is.
    return assignedTitle_ ? *assignedTitle_ : MivoResource::localizedString("mv_feed_default_error_view_title");
}

std::string VLTFeedDefaultErrorView::errorDescriptionText() const {
    return assignedDescription_ ? *assignedDescription_
                                : MivoResource::localizedString("mv_feed_default_error_view_description");
}

// Passing nullptr brings back the default picture. The view updates at once if it has been built.
void VLTFeedDefaultErrorView::setErrorImage(std::shared_ptr<platform::Image> image) {
    assignedImage_ = std::move(image);
    showContents();
}

// Passing std::nullopt brings back the localized default title.
void VLTFeedDefaultErrorView::setErrorTitleText(std::optional<std::string> text) {
    assignedTitle_ = std::move(text);
    showContents();
}

void VLTFeedDefaultErrorView::setErrorDescriptionText(std::optional<std::string> text) {
    assignedDescription_ = std::move(text);
    showContents();
}

void VLTFeedDefaultErrorView::setupView() {
    container_ = std::make_shared<platform::View>();
    errorImageView_ = std::make_shared<platform::ImageView>();
    errorTitleLabel_ = std::make_shared<platform::Label>();
    errorTitleLabel_->setTextAlignment(platform::TextAlignment::Center);
    errorTitleLabel_->setFont(platform::Font::system(16));
    errorTitleLabel_->setTextColor(kGrey);
    // Zero lines lets the title wrap over as many lines as its text needs.
    errorTitleLabel_->setNumberOfLines(0);
    errorDescriptionLabel_ = std::make_shared<platform::Label>();
    errorDescriptionLabel_->setNumberOfLines(0);
    addSubview(container_);
    container_->addSubview(errorImageView_);
    container_->addSubview(errorTitleLabel_);
    container_->addSubview(errorDescriptionLabel_);
    // Fills the new views right away, so the defaults, or any values set earlier, show once the
    // view is built.
    showContents();
}

void VLTFeedDefaultErrorView::showContents() {
    if (!container_) return;  // not built yet: initialize() reads the contents
    errorImageView_->setImage(errorImage());
    errorTitleLabel_->setText(errorTitleText());
    auto description = errorDescriptionText();
    // The description's whole style travels in its attributed string: 14-point system font, grey,
    // 5 points of line spacing, centred. None of it is set on the label itself.
    errorDescriptionLabel_->setAttributedText(platform::AttributedString(
        description, {{platform::attribute::kFontName, platform::Font::system(14).name},
                      {platform::attribute::kFontSize, 14.0},
                      {platform::attribute::kForegroundColor, kGrey},
                      {platform::attribute::kLineSpacing, 5.0},
                      {platform::attribute::kAlignment,
                       static_cast<std::int64_t>(platform::TextAlignment::Center)}}));
    // Asks for a new layout so the labels are measured again with the new text.
    setNeedsLayout();
}

void VLTFeedDefaultErrorView::layoutView() {
    for (const auto& v : {container_, std::static_pointer_cast<platform::View>(errorImageView_),
                          std::static_pointer_cast<platform::View>(errorTitleLabel_),
                          std::static_pointer_cast<platform::View>(errorDescriptionLabel_)})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto& c = container_;
    // The container is centred and as wide as the view. The picture is half that width and square.
    // The title sits 22 points under the picture, 40 points in from each side, and the description
    // 10 points under the title with the same sides.
    LayoutConstraint::activate({
        c->centerXAnchor().constraintEqualTo(centerXAnchor()),
        c->centerYAnchor().constraintEqualTo(centerYAnchor()),
        c->widthAnchor().constraintEqualTo(widthAnchor()),
        errorImageView_->topAnchor().constraintEqualTo(c->topAnchor()),
        errorImageView_->centerXAnchor().constraintEqualTo(c->centerXAnchor()),
        errorImageView_->widthAnchor().constraintEqualTo(c->widthAnchor(), 0.5, 0),
        errorImageView_->heightAnchor().constraintEqualTo(errorImageView_->widthAnchor(), 1, 0),  // square
        errorTitleLabel_->topAnchor().constraintEqualTo(errorImageView_->bottomAnchor(), 22),
        errorTitleLabel_->leadingAnchor().constraintEqualTo(c->leadingAnchor(), 40),
        errorTitleLabel_->trailingAnchor().constraintEqualTo(c->trailingAnchor(), -40),
        errorDescriptionLabel_->topAnchor().constraintEqualTo(errorTitleLabel_->bottomAnchor(), 10),
        errorDescriptionLabel_->leadingAnchor().constraintEqualTo(errorTitleLabel_->leadingAnchor()),
        errorDescriptionLabel_->trailingAnchor().constraintEqualTo(errorTitleLabel_->trailingAnchor()),
    });
    // Pinning the description to the container's bottom at priority 1, the lowest, lets the
    // container's height follow its content while giving way to any constraint that conflicts.
    auto bottom = errorDescriptionLabel_->bottomAnchor().constraintEqualTo(c->bottomAnchor());
    bottom->setPriority(1);
    bottom->setActive(true);
}

}  // namespace velotra
