/*
 * Builds and runs the landscape interstitial: buildLayout makes every subview and constraint, and
 * viewDidLoad then wires the backdrop tap, the close button and the ad view's delegate and fills
 * the texts, icon and call-to-action from the ad's creative. The call-to-action is drawn by
 * renderCTAViewForAd from a style worked out for the ad and the configuration, once at load and
 * again whenever the ad view reports a participation. The right margin comes from adjustMargin,
 * once at load and again on every size transition. adjustMargin and renderCTAViewForAd both return
 * without effect until buildLayout has made their views.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialLandscapeDialogViewController.h>

#include <velotra/interstitial/ViewController/VLTInterstitialLandscapeRules.h>
#include <velotra/native/UI/VLTDefaultAdViewHolder.h>
#include <velotra/native/Utils/VLTImageFetcher.h>
#include <velotra/platform/Foundation/AttributedString.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/LayoutResolver.h>

#include <initializer_list>

namespace velotra {

namespace {

using platform::Color;
using platform::LayoutConstraint;

// kMargin is the base spacing: the media sits 20 in from the ad view's top, bottom and left, the
// icon 40 from the top and 20 right of the media, the title ends 40 short of the trailing edge,
// and the close button sits 10 from the top-right corner.
constexpr double kMargin = 20.0;
constexpr double kIconSize = 40.0;
// The reward icon is 16 square and 12 in from the button's leading edge; centred in the 44-tall
// button its top is (44 - 16) / 2 = 14.
constexpr double kRewardIconSize = 16.0;
constexpr double kRewardIconLeading = 12.0;
constexpr double kCtaHeight = 44.0;
constexpr double kCloseSize = 30.0;
// Extra spacing between the description's lines, applied across the whole body.
constexpr double kDescriptionLineSpacing = 5.0;
// The media's share of the ad's width.
constexpr double kMediaWidthShare = 0.5;

}  // namespace

VLTInterstitialLandscapeDialogViewController::VLTInterstitialLandscapeDialogViewController(
    std::shared_ptr<VLTAd> ad, std::shared_ptr<VLTInterstitialConfig> config,
    std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate)
    : VLTInterstitialBaseViewController(std::move(config), std::move(delegate)), ad_(std::move(ad)) {}

// Looks images up through the native library's ad view holder, so "close" and the reward icon
// names resolve from the same resources the holder uses.
std::shared_ptr<platform::Image> VLTInterstitialLandscapeDialogViewController::imageNamed(const std::string& name) {
    return VLTDefaultAdViewHolder::imageNamed(name);
}

void VLTInterstitialLandscapeDialogViewController::viewDidLoad() {
    // The base class loads first, and buildLayout must run before any of the steps below, since
    // each of them uses an outlet it creates.
    VLTInterstitialBaseViewController::viewDidLoad();
    buildLayout();

    // The recognizer's closure is held through rootTap_ by this controller, so it captures a weak
    // pointer; once the controller is gone a tap does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    rootTap_ = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<VLTInterstitialLandscapeDialogViewController>(weak.lock()))
            self->dismiss();
    });
    view()->addGestureRecognizer(rootTap_);

    // shared_from_this requires the controller to be owned by a shared_ptr by the time its view
    // loads; the ad view gets it as its delegate so participations reach
    // VLTNativeAdViewDidParticipateAd.
    auto self = std::static_pointer_cast<VLTInterstitialLandscapeDialogViewController>(shared_from_this());
    adView->setDelegate(std::static_pointer_cast<VLTNativeAdViewDelegate>(self));

    // The title is cleared so only the close image shows; the configuration's close text is not
    // used by this dialog.
    closeButton->setTitle(std::nullopt, platform::ControlState::Normal);
    closeButton->setImage(imageNamed("close"), platform::ControlState::Normal);

    // Without an ad the texts, icon and call-to-action keep their built state, though the ad view
    // is still given the null ad below.
    if (ad_) {
        const auto& creative = ad_->creative();
        if (creative->title()) titleLabel->setText(creative->title());
        // The body becomes attributed text so line spacing and centring can cover its whole
        // length, from 0 to length().
        if (const auto& body = creative->body()) {
            platform::AttributedString text(*body);
            text.addAttribute(platform::attribute::kLineSpacing, kDescriptionLineSpacing, 0, text.length());
            text.addAttribute(platform::attribute::kAlignment,
                              static_cast<std::int64_t>(platform::TextAlignment::Center), 0, text.length());
            descriptionLabel->setAttributedText(text);
        }
        if (creative->iconUrl()) VLTImageFetcher::renderImage(creative->iconUrl(), iconImageView);
        // Draws the call-to-action for the ad's state at load time; a later participation redraws
        // it through the delegate callback.
        renderCTAViewForAd(ad_);
    }

    adView->setAd(ad_);
    adView->setMediaView(mediaView);
    // Only these five views act as the ad's clickable views.
    adView->setClickableViews({ctaButtonView, titleLabel, descriptionLabel, iconImageView, mediaView});
    // Sets the margin for the orientation the device is in when the view loads; later changes
    // arrive through viewWillTransitionToSize.
    adjustMargin();
}

void VLTInterstitialLandscapeDialogViewController::viewWillTransitionToSize(
    platform::Size, const std::shared_ptr<platform::TransitionCoordinator>&) {
    // The new size is not used: only the margin is recomputed, from the device's orientation and
    // the key window.
    adjustMargin();
}

void VLTInterstitialLandscapeDialogViewController::adjustMargin() {
    // Null until buildLayout runs, so a call before the view loads does nothing.
    if (!rightMargin) return;
    auto application = platform::Application::shared();
    rightMargin->setConstant(
        VLTInterstitialLandscapeRightMargin(application->deviceOrientation(), application->keyWindow()));
    view()->setNeedsLayout();  // a constant's change lays nothing out by itself
}

void VLTInterstitialLandscapeDialogViewController::renderCTAViewForAd(const std::shared_ptr<VLTAd>& ad) {
    // Nothing to draw without an ad, and rewardIcon is null until buildLayout runs.
    if (!ad || !rewardIcon) return;
    auto style = VLTInterstitialLandscapeCTAStyle::forAd(*ad, config());
    // When the style sizes the icon, its image is cleared first, so a style without its own image
    // leaves no earlier image behind.
    if (style.sizesIcon) {
        rewardIcon->setImage(nullptr);
        if (style.showsIcon) rewardIcon->setClipsToBounds(true);
        rewardIcon->setHidden(!style.showsIcon);  // hidden, it collapses: the text moves to the button's edge
    }
    // A style's own image wins over a named resource; with neither, the icon keeps whatever image
    // it has.
    if (style.iconImage)
        rewardIcon->setImage(style.iconImage);
    else if (!style.iconName.empty())
        rewardIcon->setImage(imageNamed(style.iconName));
    ctaButtonTextLabel->setText(style.text);
    // Text and button colours change only when the style gives one, otherwise they keep their
    // earlier values, first the white text and default colour set in buildLayout.
    if (style.textColor) ctaButtonTextLabel->setTextColor(*style.textColor);
    if (style.buttonColor) ctaButtonView->setBackgroundColor(style.buttonColor);
    // Hiding the icon or changing the text moves the label, so the button is marked for layout
    // again.
    ctaButtonView->setNeedsLayout();
}

void VLTInterstitialLandscapeDialogViewController::VLTNativeAdViewDidParticipateAd(VLTNativeAdView&,
                                                                                  const std::shared_ptr<VLTAd>& ad) {
    // Redraws with the ad the ad view reports, so the participated icon, text and colour replace
    // the reward.
    renderCTAViewForAd(ad);
}

void VLTInterstitialLandscapeDialogViewController::buildLayout() {
    auto root = view();
    // Half-transparent black backdrop behind the ad view.
    root->setBackgroundColor(Color{0, 0, 0, 0.5});

    adView = VLTNativeAdView::create();
    adView->setBackgroundColor(Color{1, 1, 1, 1});
    mediaView = VLTMediaView::create();
    iconImageView = std::make_shared<platform::ImageView>();
    titleLabel = std::make_shared<platform::Label>();
    titleLabel->setFont(platform::Font::boldSystem(17));
    titleLabel->setNumberOfLines(1);
    descriptionLabel = std::make_shared<platform::Label>();
    descriptionLabel->setFont(platform::Font::system(14));
    // The description wraps to at most three lines; the title stays on one.
    descriptionLabel->setNumberOfLines(3);
    ctaButtonView = std::make_shared<platform::View>();
    ctaButtonView->setBackgroundColor(VLTDefaultAdViewHolder::defaultCtaColor());
    ctaButtonView->layer()->cornerRadius = 8;
    rewardIcon = std::make_shared<platform::ImageView>();
    // A hidden reward icon takes no space, so the text label moves to the button's leading edge
    // while the icon's constraints keep their constants.
    platform::setCollapsesWhenHidden(*rewardIcon, true);
    ctaButtonTextLabel = std::make_shared<platform::Label>();
    ctaButtonTextLabel->setFont(platform::Font::boldSystem(15));
    ctaButtonTextLabel->setTextColor(Color{1, 1, 1, 1});
    closeButton = std::make_shared<platform::Button>();
    // Weak capture for the same reason as the backdrop tap: the button keeps its action closure.
    std::weak_ptr<ViewController> weak = weak_from_this();
    closeButton->addAction("closeButtonTapped:", [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<VLTInterstitialLandscapeDialogViewController>(weak.lock()))
            self->closeButtonTapped();
    }, platform::ControlEvent::TouchUpInside);

    // Autoresizing masks are turned off for every view so only the constraints below place them.
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{adView, closeButton}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(v);
    }
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
             mediaView, iconImageView, titleLabel, descriptionLabel, ctaButtonView}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        adView->addSubview(v);
    }
    for (const std::shared_ptr<platform::View>& v :
         std::initializer_list<std::shared_ptr<platform::View>>{rewardIcon, ctaButtonTextLabel}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        ctaButtonView->addSubview(v);
    }
    // Written as root.trailing = adView.trailing + constant, so a constant of 24 pulls the ad
    // view's right edge 24 points in from the window's right side.
    rightMargin = root->trailingAnchor().constraintEqualTo(adView->trailingAnchor(), 0);
    // Kept as members so their constants stay reachable after layout; collapsing the icon leaves
    // them unchanged.
    rewardIconWidth = rewardIcon->widthAnchor().constraintEqualToConstant(kRewardIconSize);
    rewardIconHeight = rewardIcon->heightAnchor().constraintEqualToConstant(kRewardIconSize);
    rewardIconLeading = rewardIcon->leadingAnchor().constraintEqualTo(ctaButtonView->leadingAnchor(), kRewardIconLeading);
    // The media takes half the ad view's width; the icon, title, description and call-to-action
    // form a right-hand column starting 20 points right of it, and the close button floats over
    // the top-right corner.
    LayoutConstraint::activate({
        adView->topAnchor().constraintEqualTo(root->topAnchor()),
        adView->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        adView->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        rightMargin,

        mediaView->topAnchor().constraintEqualTo(adView->topAnchor(), kMargin),
        adView->bottomAnchor().constraintEqualTo(mediaView->bottomAnchor(), kMargin),
        mediaView->leadingAnchor().constraintEqualTo(adView->leadingAnchor(), kMargin),
        mediaView->widthAnchor().constraintEqualTo(adView->widthAnchor(), kMediaWidthShare, 0),

        iconImageView->topAnchor().constraintEqualTo(adView->topAnchor(), 2 * kMargin),
        iconImageView->leadingAnchor().constraintEqualTo(mediaView->trailingAnchor(), kMargin),
        iconImageView->widthAnchor().constraintEqualToConstant(kIconSize),
        iconImageView->heightAnchor().constraintEqualToConstant(kIconSize),
        titleLabel->leadingAnchor().constraintEqualTo(iconImageView->trailingAnchor(), kMargin / 2),
        adView->trailingAnchor().constraintEqualTo(titleLabel->trailingAnchor(), 2 * kMargin),
        titleLabel->centerYAnchor().constraintEqualTo(iconImageView->centerYAnchor()),
        descriptionLabel->topAnchor().constraintEqualTo(iconImageView->bottomAnchor(), kMargin),
        descriptionLabel->leadingAnchor().constraintEqualTo(iconImageView->leadingAnchor()),
        descriptionLabel->trailingAnchor().constraintEqualTo(titleLabel->trailingAnchor()),
        ctaButtonView->topAnchor().constraintEqualTo(descriptionLabel->bottomAnchor(), kMargin),
        ctaButtonView->leadingAnchor().constraintEqualTo(iconImageView->leadingAnchor()),
        ctaButtonView->trailingAnchor().constraintEqualTo(titleLabel->trailingAnchor()),
        ctaButtonView->heightAnchor().constraintEqualToConstant(kCtaHeight),
        rewardIconLeading,
        rewardIcon->centerYAnchor().constraintEqualTo(ctaButtonView->centerYAnchor()),
        rewardIconWidth,
        rewardIconHeight,
        ctaButtonTextLabel->leadingAnchor().constraintEqualTo(rewardIcon->trailingAnchor(), 4),
        ctaButtonTextLabel->centerYAnchor().constraintEqualTo(ctaButtonView->centerYAnchor()),

        closeButton->topAnchor().constraintEqualTo(adView->topAnchor(), kMargin / 2),
        adView->trailingAnchor().constraintEqualTo(closeButton->trailingAnchor(), kMargin / 2),
        closeButton->widthAnchor().constraintEqualToConstant(kCloseSize),
        closeButton->heightAnchor().constraintEqualToConstant(kCloseSize),
    });
}

}  // namespace velotra
