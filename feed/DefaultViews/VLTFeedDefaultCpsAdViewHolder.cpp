/*
 * Computes a product's price strings in VLTFeedProductNumbers::of and builds the product card that
 * shows them. initialize() creates every view and activates all the constraints in one go.
 * renderAd() fills the title, prices and category from the ad, and sets the call-to-action state
 * last. The native ad view counts itself as clickable, so the whole card takes taps, and the
 * destructor empties that list so the native view can be released.
 */
#include <velotra/feed/DefaultViews/VLTFeedDefaultCpsAdViewHolder.h>

#include <velotra/core/Lib/Component/MivoBoundedLabel.h>
#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTProduct.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/Foundation/AttributedString.h>

#include <cstdint>
#include <cstdio>

namespace velotra {

using platform::LayoutConstraint;

namespace {
// The same colour is used for both the category tag's border and its text.
platform::Color categoryColor() { return platform::Color::rgba(0.486, 0.302, 1.0, 1.0); }
constexpr double kListPriceKern = 0.14;
}  // namespace

// Prices are read as float. The selling price is clamped to int32 and the list price to int64. So
// for price 1e20 and discounted price 1e19, the selling price shows "2,147,483,647" while the list
// price shows the int64 maximum.
VLTFeedProductNumbers VLTFeedProductNumbers::of(const VLTProduct& product) {
    const float price = product.price();
    const float discounted = product.discountedPrice();
    VLTFeedProductNumbers numbers;
    // A discounted price of 0 means there is no discount, so the price itself is sold. Any other
    // value is used, even one above the price.
    const float selling = discounted != 0 ? discounted : price;
    numbers.sellingPrice = VLTFeedCardViewHolder::formatted(json::saturatingCast<std::int32_t>(selling));
    // Only a real discount shows a percentage and a struck list price. Here the price is positive
    // and the percent lies strictly between 0 and 100, so the text is short. Example: 20000 and
    // 15000 give (1 - 0.75) * 100 = 25, which prints as "25%". "%.0f" rounds to the nearest whole
    // number.
    if (discounted > 0 && discounted < price) {
        const float percent = (1.0f - discounted / price) * 100.0f;
        char text[32];
        std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(percent));
        numbers.discount = text;
        numbers.listPrice = VLTFeedCardViewHolder::formatted(json::saturatingCast<std::int64_t>(price));
    }
    return numbers;
}

VLTFeedDefaultCpsAdViewHolder::~VLTFeedDefaultCpsAdViewHolder() {
    // The native view is in its own clickable list (see initialize). Clearing the list before the
    // card goes lets the native view be freed.
    if (nativeAdView()) nativeAdView()->setClickableViews({});
}

void VLTFeedDefaultCpsAdViewHolder::initialize() {
    VLTFeedCardViewHolder::initialize();
    makeCommonViews();
    const auto& native = nativeAdView();
    const auto& media = mediaView();
    addSubview(native);
    native->addSubview(media);
    title_ = std::make_shared<platform::Label>();
    title_->setFont(platform::Font::system(18));
    discountedPrice_ = std::make_shared<platform::Label>();
    discountedPrice_->setFont(platform::Font::boldSystem(16));
    discount_ = std::make_shared<platform::Label>();
    discount_->setFont(platform::Font::boldSystem(16));
    discount_->setTextColor(MivoColor::trn_status_alert());
    price_ = std::make_shared<platform::Label>();
    price_->setFont(platform::Font::system(14));
    price_->setTextColor(MivoColor::trn_gray_light());
    category_ = std::make_shared<MivoBoundedLabel>();
    category_->setPadding(platform::EdgeInsets{4, 8, 4, 8});
    category_->layer()->borderWidth = 1;
    category_->layer()->borderColor = categoryColor();
    category_->layer()->cornerRadius = 8;
    category_->setFont(platform::Font::system(10));
    category_->setTextColor(categoryColor());
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
             title_, discountedPrice_, discount_, price_, category_, cta()})
        native->addSubview(v);
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
             native, media, title_, discountedPrice_, discount_, price_, category_, cta()})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Besides the insets, the native view is pinned to the media's top and the category tag's
    // bottom, so its height runs from the media down to the tag. The call-to-action's bottom lines
    // up with the tag's bottom, on the right of the media.
    LayoutConstraint::activate({
        native->leadingAnchor().constraintEqualTo(leadingAnchor()),
        native->trailingAnchor().constraintEqualTo(trailingAnchor()),
        native->topAnchor().constraintEqualTo(topAnchor(), 16),
        native->bottomAnchor().constraintEqualTo(bottomAnchor(), -16),
        native->topAnchor().constraintEqualTo(media->topAnchor()),
        native->bottomAnchor().constraintEqualTo(category_->bottomAnchor()),
        media->leadingAnchor().constraintEqualTo(native->leadingAnchor(), 16),
        media->trailingAnchor().constraintEqualTo(native->trailingAnchor(), -16),
        media->topAnchor().constraintEqualTo(native->topAnchor()),
        media->heightAnchor().constraintEqualTo(media->widthAnchor(), VLTMediaViewAspectRatio, 0),
        media->centerXAnchor().constraintEqualTo(centerXAnchor()),
        title_->leadingAnchor().constraintEqualTo(media->leadingAnchor(), 4),
        title_->trailingAnchor().constraintEqualTo(media->trailingAnchor()),
        title_->topAnchor().constraintEqualTo(media->bottomAnchor(), 4),
        discountedPrice_->leadingAnchor().constraintEqualTo(title_->leadingAnchor()),
        discountedPrice_->topAnchor().constraintEqualTo(title_->bottomAnchor(), 4),
        discount_->leadingAnchor().constraintEqualTo(discountedPrice_->trailingAnchor(), 8),
        discount_->topAnchor().constraintEqualTo(discountedPrice_->topAnchor()),
        price_->leadingAnchor().constraintEqualTo(title_->leadingAnchor()),
        price_->topAnchor().constraintEqualTo(discountedPrice_->bottomAnchor()),
        category_->leadingAnchor().constraintEqualTo(title_->leadingAnchor()),
        category_->topAnchor().constraintEqualTo(price_->bottomAnchor(), 4),
        cta()->trailingAnchor().constraintEqualTo(media->trailingAnchor()),
        cta()->bottomAnchor().constraintEqualTo(category_->bottomAnchor()),
    });
    native->setMediaView(media);
    // Listing the native view itself makes a tap anywhere on the card count as a click.
    native->setClickableViews({media, cta(), native});
}

platform::Size VLTFeedDefaultCpsAdViewHolder::sizeThatFits(platform::Size size) const {
    const double textWidth = size.width - 2 * kCardMargin - 4;
    // The discount label shares the selling price's row, so its height is not added. The remaining
    // terms follow the vertical constraints, including their 4-point gaps.
    const double height = kCardMargin + mediaHeight(size.width) + 4 + heightOf(*title_, textWidth) + 4 +
                          heightOf(*discountedPrice_, textWidth) + heightOf(*price_, textWidth) + 4 +
                          heightOf(*category_, textWidth) + kCardMargin;
    return platform::Size{size.width, height};
}

void VLTFeedDefaultCpsAdViewHolder::renderAd(const std::shared_ptr<VLTAd>& ad) {
    VLTFeedCardViewHolder::renderAd(ad);
    nativeAdView()->setAd(ad);
    if (!ad) return;
    title_->setText(ad->creative()->title());
    const auto& product = *ad->product();
    const auto numbers = VLTFeedProductNumbers::of(product);
    discountedPrice_->setText(numbers.sellingPrice);
    discount_->setText(numbers.discount);
    // The list price is drawn with a strikethrough and kListPriceKern over its whole length.
    if (numbers.listPrice) {
        platform::AttributedString struck(*numbers.listPrice);
        struck.addAttribute(platform::attribute::kStrikethroughStyle, std::int64_t{1}, 0, struck.length());
        struck.addAttribute(platform::attribute::kKern, kListPriceKern, 0, struck.length());
        price_->setAttributedText(struck);
    } else {
        // Both the attributed text and the plain text are cleared, so a struck price from an
        // earlier ad does not stay on a reused card.
        price_->setAttributedText(std::nullopt);
        price_->setText(std::nullopt);
    }
    category_->setText(product.category());
    renderCTAViewForAd(ad);
}

}  // namespace velotra
