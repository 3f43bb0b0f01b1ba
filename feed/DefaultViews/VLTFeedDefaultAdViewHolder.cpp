/*
 * Builds the feed's default ad card in code. initialize() chains the base setup, then setupView(),
 * which creates the labels and icon view inside the native ad view and sets the clickable views,
 * then setupLayout(), which pins them with constraints. setupView() has to come first because the
 * constraints refer to the views it creates. renderAd() fills those views from the ad's creative
 * and ends by setting the call-to-action state. sizeThatFits() works out the same vertical stack
 * arithmetically, without running a layout pass.
 */
#include <velotra/feed/DefaultViews/VLTFeedDefaultAdViewHolder.h>

#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/native/Utils/VLTImageFetcher.h>

namespace velotra {

using platform::LayoutConstraint;

void VLTFeedDefaultAdViewHolder::initialize() {
    VLTFeedCardViewHolder::initialize();
    setupView();
    setupLayout();
}

void VLTFeedDefaultAdViewHolder::setupView() {
    // Has to run first, because nativeAdView(), mediaView() and cta() are used right after it.
    makeCommonViews();
    addSubview(nativeAdView());
    nativeAdView()->addSubview(mediaView());
    description_ = std::make_shared<platform::Label>();
    description_->setFont(platform::Font::system(18));
    description_->setNumberOfLines(2);
    description_->setLineBreakMode(platform::LineBreakMode::WordWrap);
    iconView_ = std::make_shared<platform::ImageView>();
    iconView_->setContentMode(ContentMode::ScaleAspectFit);
    title_ = std::make_shared<platform::Label>();
    title_->setFont(platform::Font::system(10));
    sponsored_ = std::make_shared<platform::Label>();
    sponsored_->setFont(platform::Font::system(10));
    sponsored_->setTextColor(MivoColor::trn_black040());
    // The texts, the icon and the call-to-action are children of the native ad view rather than of
    // the card, so they sit inside its area and are laid out against it.
    for (const std::shared_ptr<platform::View>& v :
         std::initializer_list<std::shared_ptr<platform::View>>{description_, iconView_, title_, sponsored_, cta()})
        nativeAdView()->addSubview(v);
    nativeAdView()->setMediaView(mediaView());
    // Only the media view and the call-to-action take clicks. The body, icon, title and tag do
    // not.
    nativeAdView()->setClickableViews({mediaView(), cta()});
}

void VLTFeedDefaultAdViewHolder::setupLayout() {
    const auto& native = nativeAdView();
    const auto& media = mediaView();
    // Turning off autoresizing means these views are placed only by the constraints below.
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
             native, media, description_, iconView_, title_, sponsored_, cta()})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The native view sits 16 points in from the card's top and bottom and spans its full width.
    // The media view is 16 points in from each side at VLTMediaViewAspectRatio. The body is 4
    // points under the media and 4 points in. The 24-point icon is centred on the call-to-action's
    // row, and the title beside it is kept at least 8 points clear of the call-to-action. The
    // call-to-action hangs 4 points under the body and ends at the native view's bottom.
    LayoutConstraint::activate({
        native->topAnchor().constraintEqualTo(topAnchor(), 16),
        native->bottomAnchor().constraintEqualTo(bottomAnchor(), -16),
        native->leadingAnchor().constraintEqualTo(leadingAnchor()),
        native->trailingAnchor().constraintEqualTo(trailingAnchor()),
        media->heightAnchor().constraintEqualTo(media->widthAnchor(), VLTMediaViewAspectRatio, 0),
        media->leadingAnchor().constraintEqualTo(native->leadingAnchor(), 16),
        media->trailingAnchor().constraintEqualTo(native->trailingAnchor(), -16),
        media->topAnchor().constraintEqualTo(native->topAnchor()),
        description_->leadingAnchor().constraintEqualTo(media->leadingAnchor(), 4),
        description_->trailingAnchor().constraintEqualTo(media->trailingAnchor()),
        description_->topAnchor().constraintEqualTo(media->bottomAnchor(), 4),
        iconView_->widthAnchor().constraintEqualToConstant(24),
        iconView_->heightAnchor().constraintEqualToConstant(24),
        iconView_->centerYAnchor().constraintEqualTo(cta()->centerYAnchor()),
        iconView_->leadingAnchor().constraintEqualTo(description_->leadingAnchor(), 4),
        title_->leadingAnchor().constraintEqualTo(iconView_->trailingAnchor(), 8),
        title_->rightAnchor().constraintLessThanOrEqualTo(cta()->leftAnchor(), -8),
        title_->topAnchor().constraintEqualTo(iconView_->topAnchor()),
        sponsored_->leadingAnchor().constraintEqualTo(title_->leadingAnchor()),
        sponsored_->bottomAnchor().constraintEqualTo(iconView_->bottomAnchor()),
        cta()->trailingAnchor().constraintEqualTo(media->trailingAnchor()),
        cta()->topAnchor().constraintEqualTo(description_->bottomAnchor(), 4),
        cta()->bottomAnchor().constraintEqualTo(native->bottomAnchor()),
    });
}

// Mirrors the constraints: the card margins, the media height for this width, the 4-point gap
// above the body, and the 4-point gap above the call-to-action. Text is measured at the width less
// both margins and the body's 4-point inset.
platform::Size VLTFeedDefaultAdViewHolder::sizeThatFits(platform::Size size) const {
    const double textWidth = size.width - 2 * kCardMargin - 4;
    const double height = kCardMargin + mediaHeight(size.width) + 4 + heightOf(*description_, textWidth) + 4 +
                          heightOf(*cta(), textWidth) + kCardMargin;
    return platform::Size{size.width, height};
}

void VLTFeedDefaultAdViewHolder::renderAd(const std::shared_ptr<VLTAd>& ad) {
    VLTFeedCardViewHolder::renderAd(ad);
    nativeAdView()->setAd(ad);
    // A null ad still clears the native view's ad, but the labels keep whatever the previous ad
    // put there.
    if (!ad) return;
    const auto& creative = ad->creative();
    description_->setText(creative->body());
    VLTImageFetcher::renderImage(creative->iconUrl(), iconView_);
    title_->setText(creative->title());
    sponsored_->setText("sponsord");
    cta()->setBackgroundColor(MivoColor::trn_Feed_theme_main());
    // The call-to-action state is set last, after its background. This is where the plain,
    // rewarded, verifying or done state is chosen, and where a subclass's state override is
    // reached.
    renderCTAViewForAd(ad);
}

}  // namespace velotra
