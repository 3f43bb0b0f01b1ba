/*
 * Builds and drives the default ad card. buildDefaultHolderLayout creates the views and
 * constraints and, when the owner is a default holder, hands them to its outlets. initialize()
 * then loads that layout by name through VLTNibRegistry, and a host may register its own layout
 * under that name first. renderAd() fills the texts, icon and call-to-action, adjusts the kept
 * constraints and passes the ad to the ad view. The holder is the ad view's delegate, and its
 * click, participation and landing messages redraw only the call-to-action. Every step checks each
 * outlet, so a host layout that leaves some unconnected still renders.
 */
#include <velotra/native/UI/VLTDefaultAdViewHolder.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/native/UI/VLTCallToActionState.h>
#include <velotra/native/UI/VLTNibRegistry.h>
#include <velotra/native/Utils/VLTImageFetcher.h>
#include <velotra/native/Utils/VLTViewLayout.h>
#include <velotra/platform/Foundation/AttributedString.h>
#include <velotra/platform/Services/Device.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/LayoutResolver.h>
#include <velotra/platform/UI/NumberFormatter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velotra {

namespace {

using platform::LayoutConstraint;

// The same string nibName() returns by default, so a default holder loads the built-in layout
// unless a subclass names another.
constexpr const char* kNibName = "VLTDefaultAdViewHolder";
constexpr double kAdMargin = 10.0;
constexpr double kAdIconSize = 30.0;
constexpr double kRewardIconSize = 16.0;
constexpr double kRewardIconLeading = 8.0;
constexpr double kCtaHeight = 40.0;
constexpr double kDescriptionLineSpacing = 5.0;
// The call-to-action's gap below the description: +10 when the ad has a body, -10 without one,
// pulling the button up over the empty description line.
constexpr double kCtaMarginWithBody = 10.0;
constexpr double kCtaMarginWithoutBody = -10.0;

}  // namespace

// The default holder's layout: the ad view with the media on top, the icon
// and the text block below it, and the call-to-action under the text.
// Outlets are connected when the owner is a default holder.
std::vector<std::shared_ptr<platform::View>> buildDefaultHolderLayout(platform::View& owner) {
    // Every call makes a fresh set of views and constraints; nothing is shared between holders.
    auto adView = VLTNativeAdView::create();
    auto mediaView = VLTMediaView::create();
    auto icon = std::make_shared<platform::ImageView>();
    auto title = std::make_shared<platform::Label>();
    auto description = std::make_shared<platform::Label>();
    auto cta = std::make_shared<platform::View>();
    auto rewardIcon = std::make_shared<platform::ImageView>();
    auto ctaLabel = std::make_shared<platform::Label>();
    title->setNumberOfLines(1);
    title->setFont(platform::Font::boldSystem(15));
    description->setNumberOfLines(2);
    description->setFont(platform::Font::system(13));
    ctaLabel->setNumberOfLines(1);
    ctaLabel->setFont(platform::Font::boldSystem(14));
    // Autoresizing is turned off so these views are placed only by the constraints below.
    for (const std::shared_ptr<platform::View>& v :
         std::initializer_list<std::shared_ptr<platform::View>>{mediaView, icon, title, description, cta}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        adView->addSubview(v);
    }
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{rewardIcon, ctaLabel}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        cta->addSubview(v);
    }
    // The constraints renderAd changes later are kept in locals, so the same objects can be
    // activated here and then handed to the outlets.
    auto paddingLeft = icon->leadingAnchor().constraintEqualTo(adView->leadingAnchor(), 0);
    // Written as the ad view's trailing equal to the title's trailing plus the constant, so a
    // positive padding insets the title from the right edge, just as paddingLeft does from the
    // left.
    auto paddingRight = adView->trailingAnchor().constraintEqualTo(title->trailingAnchor(), 0);
    auto iconHeight = icon->heightAnchor().constraintEqualToConstant(kAdIconSize);
    auto ctaTop = cta->topAnchor().constraintEqualTo(description->bottomAnchor(), kCtaMarginWithBody);
    auto rewardWidth = rewardIcon->widthAnchor().constraintEqualToConstant(kRewardIconSize);
    auto rewardHeight = rewardIcon->heightAnchor().constraintEqualToConstant(kRewardIconSize);
    auto rewardLeading = rewardIcon->leadingAnchor().constraintEqualTo(cta->leadingAnchor(), kRewardIconLeading);
    LayoutConstraint::activate({
        mediaView->topAnchor().constraintEqualTo(adView->topAnchor()),
        mediaView->leadingAnchor().constraintEqualTo(adView->leadingAnchor()),
        mediaView->widthAnchor().constraintEqualTo(adView->widthAnchor()),
        mediaView->heightAnchor().constraintEqualTo(mediaView->widthAnchor(), VLTMediaViewAspectRatio, 0),
        icon->topAnchor().constraintEqualTo(mediaView->bottomAnchor(), kAdMargin),
        paddingLeft,
        iconHeight,
        icon->widthAnchor().constraintEqualToConstant(kAdIconSize),
        title->topAnchor().constraintEqualTo(icon->topAnchor()),
        title->leadingAnchor().constraintEqualTo(icon->trailingAnchor(), kAdMargin),
        paddingRight,
        description->topAnchor().constraintEqualTo(title->bottomAnchor(), 4),
        description->leadingAnchor().constraintEqualTo(icon->leadingAnchor()),
        description->trailingAnchor().constraintEqualTo(title->trailingAnchor()),
        ctaTop,
        cta->leadingAnchor().constraintEqualTo(icon->leadingAnchor()),
        cta->trailingAnchor().constraintEqualTo(title->trailingAnchor()),
        cta->heightAnchor().constraintEqualToConstant(kCtaHeight),
        rewardLeading,
        rewardIcon->centerYAnchor().constraintEqualTo(cta->centerYAnchor()),
        rewardWidth,
        rewardHeight,
        ctaLabel->leadingAnchor().constraintEqualTo(rewardIcon->trailingAnchor(), 4),
        ctaLabel->centerYAnchor().constraintEqualTo(cta->centerYAnchor()),
    });
    // Any other owner still gets the views back but has no outlets connected to them.
    if (auto holder = dynamic_cast<VLTDefaultAdViewHolder*>(&owner)) {
        holder->adView = adView;
        holder->mediaView = mediaView;
        holder->iconImageView = icon;
        holder->titleLabel = title;
        holder->descriptionLabel = description;
        holder->ctaButtonView = cta;
        holder->rewardIcon = rewardIcon;
        holder->ctaButtonTextLabel = ctaLabel;
        holder->detailViewPaddingLeft = paddingLeft;
        holder->detailViewPaddingRight = paddingRight;
        holder->iconImageViewHeight = iconHeight;
        holder->ctaButtonTopMargin = ctaTop;
        holder->rewardIconWidth = rewardWidth;
        holder->rewardIconHeight = rewardHeight;
        holder->rewardIconLeading = rewardLeading;
    }
    // Only the ad view is returned; every other view hangs below it, and loadFromNib adds just the
    // first view.
    return {adView};
}

namespace {

// The built-in layout is registered on first use, unless the host
// registered its own under the same name first.
void registerBuiltInLayout() { VLTNibRegistry::registerIfAbsent(kNibName, buildDefaultHolderLayout); }

std::string currentLocale() {
    auto device = platform::Services::device();
    // Falls back to "en_US" when no device service exists.
    return device ? device->localeIdentifier() : "en_US";
}

}  // namespace

platform::Color VLTDefaultAdViewHolder::defaultCtaColor() { return VLTCallToActionDefaultColor(); }

void VLTDefaultAdViewHolder::initialize() {
    VLTAdViewHolder::initialize();
    // The layout loads here rather than in the constructor: shared_from_this needs the object
    // already owned by a shared_ptr, and the virtual nibName() needs the subclass complete, both
    // of which create<T>() ensures.
    loadFromNib();
}

void VLTDefaultAdViewHolder::loadFromNib() {
    registerBuiltInLayout();
    auto views = VLTNibRegistry::load(nibName(), *this);
    // With no layout, or a null first view, the holder keeps no subviews and null outlets, and
    // renderAd still works by skipping them.
    if (views.empty() || !views.front()) return;
    auto me = std::static_pointer_cast<VLTDefaultAdViewHolder>(shared_from_this());
    addSubview(views.front());
    if (adView) {
        adView->setTranslatesAutoresizingMaskIntoConstraints(false);
        edgesToContainer(adView, me);
        // The holder becomes the ad view's delegate, which is how the click and participation
        // messages below reach it.
        adView->setDelegate(me);
    }
    // Without a reward icon the icon is hidden and takes no space, in the
    // built-in layout and in a host's: the text moves to the button's edge.
    if (rewardIcon) platform::setCollapsesWhenHidden(*rewardIcon, true);
}

std::shared_ptr<platform::Image> VLTDefaultAdViewHolder::imageNamed(const std::string& name) {
    return MivoResource::imageWithName(name);
}

void VLTDefaultAdViewHolder::renderAd(const std::shared_ptr<VLTAd>& ad) {
    // The base stores the ad first, so ad() already names this ad when refreshCTAIfShown compares
    // against it.
    VLTAdViewHolder::renderAd(ad);
    // A null ad clears the holder.
    if (!ad) {
        clearAd();
        return;
    }
    const auto& creative = ad->creative();
    if (titleLabel) titleLabel->setText(creative->title());
    const auto& body = creative->body();
    // With a body, the text gets the line spacing over its whole length; without one, both the
    // attributed and the plain text are cleared.
    if (body) {
        platform::AttributedString text(*body);
        text.addAttribute(platform::attribute::kLineSpacing, kDescriptionLineSpacing, 0, text.length());
        if (descriptionLabel) descriptionLabel->setAttributedText(text);
        if (ctaButtonTopMargin) ctaButtonTopMargin->setConstant(kCtaMarginWithBody);
    } else {
        if (descriptionLabel) descriptionLabel->setAttributedText(std::nullopt);
        if (descriptionLabel) descriptionLabel->setText(std::nullopt);
        if (ctaButtonTopMargin) ctaButtonTopMargin->setConstant(kCtaMarginWithoutBody);
    }
    // Without an icon URL the icon's height becomes 0, collapsing its row; sizeThatFits reads this
    // same constant.
    if (creative->iconUrl()) {
        VLTImageFetcher::renderImage(creative->iconUrl(), iconImageView);
        if (iconImageViewHeight) iconImageViewHeight->setConstant(kAdIconSize);
    } else {
        VLTImageFetcher::renderImage(std::nullopt, iconImageView);
        if (iconImageViewHeight) iconImageViewHeight->setConstant(0);
    }
    renderCTAViewForAd(ad);
    if (adView) {
        adView->setAd(ad);
        adView->setMediaView(mediaView);
        std::vector<std::shared_ptr<platform::View>> clickable;
        // Null outlets are left out of the clickable list.
        for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
                 ctaButtonView, titleLabel, descriptionLabel, iconImageView, mediaView})
            if (v) clickable.push_back(v);
        adView->setClickableViews(std::move(clickable));
    }
    // The corner radius and paddings are read through the virtuals on every render, so a
    // subclass's values take effect without rebuilding the layout.
    if (mediaView) mediaView->layer()->cornerRadius = mediaViewCornerRadius();
    if (detailViewPaddingLeft) detailViewPaddingLeft->setConstant(detailViewPadding());
    if (detailViewPaddingRight) detailViewPaddingRight->setConstant(detailViewPadding());
    setNeedsLayout();
}

// Example at width 320, padding 0: the title measures at 280 (320 - 30 - 10), the body at 320;
// with a title of 18, a body of 32 and a top margin of 10, the block below the media is max(30,
// 18+4+32+10+40) = 104, so the height is 320 x ratio + 10 + 104 + 10.
platform::Size VLTDefaultAdViewHolder::sizeThatFits(platform::Size size) const {
    // A negative width is treated as 0, and each label is measured at no less than 0.
    const double width = std::max(0.0, size.width);
    const double padding = detailViewPadding();
    auto heightOf = [](const std::shared_ptr<platform::Label>& label, double labelWidth) {
        return label ? label->sizeThatFits(platform::Size{std::max(0.0, labelWidth), 0}).height : 0.0;
    };
    // Without the outlet, the icon height and the call-to-action margin take their built-in values
    // of 30 and 10.
    const double icon = iconImageViewHeight ? iconImageViewHeight->constant() : kAdIconSize;
    // The title's width loses the icon's fixed 30 and the 10 gap even when the icon row is
    // collapsed, since only the icon's height constraint changes.
    const double title = heightOf(titleLabel, width - 2 * padding - kAdIconSize - kAdMargin);
    const double body = heightOf(descriptionLabel, width - 2 * padding);
    const double ctaTop = ctaButtonTopMargin ? ctaButtonTopMargin->constant() : kCtaMarginWithBody;
    // The 4 is the title-to-description gap of the built-in layout; the icon column and the text
    // column share the row, so the taller one counts.
    const double belowMedia = std::max(icon, title + 4 + body + ctaTop + kCtaHeight);
    // One margin separates the media from the icon row, the other sits below the call-to-action.
    return platform::Size{width, width * VLTMediaViewAspectRatio + kAdMargin + belowMedia + kAdMargin};
}

// Nothing of the ad shown before stays: its texts go, and its ad view lets
// its presenter go and takes no taps, so no click, impression or landing
// can come from it.
void VLTDefaultAdViewHolder::clearAd() {
    if (titleLabel) titleLabel->setText(std::nullopt);
    if (descriptionLabel) {
        descriptionLabel->setAttributedText(std::nullopt);
        descriptionLabel->setText(std::nullopt);
    }
    VLTImageFetcher::renderImage(std::nullopt, iconImageView);
    hideRewardIcon();
    if (ctaButtonTextLabel) ctaButtonTextLabel->setText(std::nullopt);
    if (adView) {
        // Taking the ad away and emptying the clickable list leaves the ad view with nothing to
        // report and nothing to tap.
        adView->setAd(nullptr);
        adView->setClickableViews({});
    }
    setNeedsLayout();
}

void VLTDefaultAdViewHolder::renderCTAViewForAd(const std::shared_ptr<VLTAd>& ad) {
    // A null ad leaves the call-to-action as it was.
    if (!ad) return;
    switch (VLTCallToActionStateForAd(*ad)) {
        case VLTCallToActionState::Verifying: renderCTAViewForVerifyingAd(ad); break;
        case VLTCallToActionState::Participated: renderCTAViewForParticipatedAd(ad); break;
        case VLTCallToActionState::Rewarded: renderCTAViewForRewardedAd(ad); break;
        case VLTCallToActionState::NonRewarded: renderCTAViewForNonRewardedAd(ad); break;
    }
}

// loadFromNib made the icon collapse when hidden, so unhiding it here puts its space back.
void VLTDefaultAdViewHolder::showRewardIcon(const std::string& imageName) {
    if (!rewardIcon) return;
    rewardIcon->setImage(imageNamed(imageName));
    rewardIcon->setHidden(false);
}

void VLTDefaultAdViewHolder::hideRewardIcon() {
    if (!rewardIcon) return;
    rewardIcon->setImage(nullptr);
    rewardIcon->setHidden(true);
}

// Each state first sets the default colour and its icon, then lays the host's style on top; only
// the participated state reads the disabled side of that style.
void VLTDefaultAdViewHolder::renderCTAViewForNonRewardedAd(const std::shared_ptr<VLTAd>& ad) {
    if (ctaButtonView) ctaButtonView->setBackgroundColor(defaultCtaColor());
    hideRewardIcon();
    if (ctaButtonTextLabel) ctaButtonTextLabel->setText(ad->creative()->callToAction());
    renderCustomConfigurationForEnabledOption();
}

void VLTDefaultAdViewHolder::renderCTAViewForRewardedAd(const std::shared_ptr<VLTAd>& ad) {
    if (ctaButtonView) ctaButtonView->setBackgroundColor(defaultCtaColor());
    showRewardIcon("point_ico");
    // The reward is cast down to a whole number first, so an available reward of 12.9 and a call
    // to action "Install" show as "+12 Install".
    const auto available = json::saturatingCast<std::int64_t>(ad->getAvailableReward());
    const std::string amount = platform::NumberFormatter::decimalString(available, currentLocale());
    if (ctaButtonTextLabel)
        ctaButtonTextLabel->setText("+" + amount + " " + ad->creative()->callToAction().value_or(""));
    renderCustomConfigurationForEnabledOption();
}

void VLTDefaultAdViewHolder::renderCTAViewForVerifyingAd(const std::shared_ptr<VLTAd>&) {
    if (ctaButtonView) ctaButtonView->setBackgroundColor(defaultCtaColor());
    hideRewardIcon();
    if (ctaButtonTextLabel) ctaButtonTextLabel->setText(MivoResource::localizedString("mv_natvie_ad_view_cta_verifying"));
    renderCustomConfigurationForEnabledOption();
}

void VLTDefaultAdViewHolder::renderCTAViewForParticipatedAd(const std::shared_ptr<VLTAd>&) {
    if (ctaButtonView) ctaButtonView->setBackgroundColor(defaultCtaColor());
    showRewardIcon("participated_ico");
    if (ctaButtonTextLabel) ctaButtonTextLabel->setText(MivoResource::localizedString("mv_natvie_ad_view_cta_done"));
    renderCustomConfigurationForDisabledOption();
}

namespace {
// The chosen side of a host's style value; unset without the value.
template <class Value>
Value sideOf(const std::shared_ptr<VLTStateValue<Value>>& value, bool enabled) {
    // An unset style gives a default-constructed value, which tests false, so nothing is applied
    // for it.
    if (!value) return Value{};
    return enabled ? value->enabled() : value->disabled();
}

void applyStyle(VLTDefaultAdViewHolder& holder, bool enabled) {
    // Each part is applied only when the chosen side is set and its outlet exists; any other part
    // keeps what the state method set just before.
    if (auto image = sideOf(holder.ctaViewIcon, enabled); image && holder.rewardIcon)
        holder.rewardIcon->setImage(image);
    if (auto color = sideOf(holder.ctaViewTextColor, enabled); color && holder.ctaButtonTextLabel)
        holder.ctaButtonTextLabel->setTextColor(*color);
    if (auto color = sideOf(holder.ctaViewBackgroundColor, enabled); color && holder.ctaButtonView)
        holder.ctaButtonView->setBackgroundColor(*color);
}
}  // namespace

void VLTDefaultAdViewHolder::renderCustomConfigurationForEnabledOption() { applyStyle(*this, true); }

void VLTDefaultAdViewHolder::renderCustomConfigurationForDisabledOption() { applyStyle(*this, false); }

void VLTDefaultAdViewHolder::refreshCTAIfShown(const std::shared_ptr<VLTAd>& ad) {
    // The comparison is by pointer, so only the very ad object shown now is redrawn.
    if (ad && ad == this->ad()) renderCTAViewForAd(ad);
}

// A participation, a click or a landing can each change what VLTCallToActionStateForAd returns,
// such as Verifying right after a click on an action ad, so all three redraw the call-to-action.
void VLTDefaultAdViewHolder::VLTNativeAdViewDidParticipateAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) {
    refreshCTAIfShown(ad);
}

void VLTDefaultAdViewHolder::VLTNativeAdViewDidClickAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) {
    refreshCTAIfShown(ad);
}

void VLTDefaultAdViewHolder::VLTNativeAdViewDidWillOpenLandingPageForAd(VLTNativeAdView&,
                                                                         const std::shared_ptr<VLTAd>& ad) {
    refreshCTAIfShown(ad);
}

}  // namespace velotra
