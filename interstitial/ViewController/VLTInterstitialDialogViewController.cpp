/*
 * The dialog interstitial: a white, rounded, centred panel over a half-transparent black root
 * view, holding the base class's header, one ad holder, and the inquiry and close buttons.
 * viewDidLoad builds the layout, applies the configuration, adds a tap recognizer on the root view
 * that calls dismiss, and renders the ad. Every later layout pass resizes the panel's width and
 * the holder's height to fit the window. Those two constraints exist only once buildLayout has
 * run, so a layout pass before the view loads changes nothing.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialDialogViewController.h>

#include <velotra/interstitial/ViewController/VLTInterstitialPortraitPanelFit.h>

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Velotra.h>
#include <velotra/native/UI/VLTAdViewHolder.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <algorithm>
#include <initializer_list>

namespace velotra {

namespace {

using platform::Color;
using platform::LayoutConstraint;

using Fit = VLTInterstitialPortraitPanelFit;
// Taken from the fit so that these constraints and the panel sizing count the same button height
// and gaps.
constexpr double kButtonHeight = Fit::kButtonHeight;
constexpr double kHeaderGap = Fit::kHeaderGap;
constexpr double kButtonGap = Fit::kButtonGap;

}  // namespace

VLTInterstitialDialogViewController::VLTInterstitialDialogViewController(
    std::shared_ptr<VLTAd> ad, std::shared_ptr<VLTInterstitialConfig> config,
    std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate)
    : VLTInterstitialBaseViewController(std::move(config), std::move(delegate)), ad_(std::move(ad)) {}

void VLTInterstitialDialogViewController::viewDidLoad() {
    VLTInterstitialBaseViewController::viewDidLoad();
    buildLayout();
    applyConfig();

    // Captured weakly because the recognizer is kept by this controller (rootTap_) and its view,
    // so a strong capture would form a cycle; the static cast holds because the pointer comes from
    // this object.
    std::weak_ptr<ViewController> weak = weak_from_this();
    rootTap_ = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<VLTInterstitialDialogViewController>(weak.lock())) self->dismiss();
    });
    view()->addGestureRecognizer(rootTap_);

    // Only the call-to-action colours and icon reach the holder, and they are set before renderAd
    // so that the render uses them; with no configuration they are set to null.
    const auto& c = config();
    adView->ctaViewBackgroundColor = c ? c->ctaViewBackgroundColor : nullptr;
    adView->ctaViewTextColor = c ? c->ctaViewTextColor : nullptr;
    adView->ctaViewIcon = c ? c->ctaViewIcon : nullptr;
    adView->setDetailViewPadding(kDetailViewPadding);
    adView->renderAd(ad_);
}

void VLTInterstitialDialogViewController::applyConfig() {
    const auto& c = config();
    // With no configuration the parts keep the look from makeHeaderAndButtons; each field applies
    // only when it is set, and the inquiry button can only be unhidden here.
    if (!c) return;
    if (c->topIcon) topIconImageView->setImage(c->topIcon);
    if (c->titleText) topTitleLabel->setText(c->titleText);
    if (c->titleTextColor) topTitleLabel->setTextColor(*c->titleTextColor);
    if (c->backgroundColor) container->setBackgroundColor(c->backgroundColor);
    if (c->closeText) closeButton->setTitle(c->closeText, platform::ControlState::Normal);
    if (c->showInquiryButton) inquiryButton->setHidden(false);
}

void VLTInterstitialDialogViewController::buildLayout() {
    auto root = view();
    root->setBackgroundColor(Color{0, 0, 0, 0.5});

    container = std::make_shared<platform::View>();
    container->setBackgroundColor(Color{1, 1, 1, 1});
    container->layer()->cornerRadius = 12;
    container->setClipsToBounds(true);
    auto parts = makeHeaderAndButtons(CloseLook::Title);
    topIconImageView = parts.icon;
    topTitleLabel = parts.title;
    closeButton = parts.closeButton;
    inquiryButton = parts.inquiryButton;
    adView = VLTAdViewHolder::create<VLTDefaultAdViewHolder>();

    container->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(container);
    adView->setTranslatesAutoresizingMaskIntoConstraints(false);
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
             topIconImageView, topTitleLabel, adView, inquiryButton, closeButton})
        container->addSubview(v);
    LayoutConstraint::activate(headerConstraints(parts, container));
    // The panel's width comes from the window at each layout pass
    // (VLTInterstitialPortraitPanelFit).
    panelWidth_ = container->widthAnchor().constraintEqualToConstant(root->bounds().width() - 2 * Fit::kWindowMargin);
    // Zero until the first layout pass sets the real height.
    holderHeight_ = adView->heightAnchor().constraintEqualToConstant(0);
    // The panel's height follows from the chain of header, holder and button row, with kButtonGap
    // below the close button; centring on Y then places it vertically.
    LayoutConstraint::activate({
        container->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        panelWidth_,
        container->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        container->bottomAnchor().constraintEqualTo(closeButton->bottomAnchor(), kButtonGap),

        container->trailingAnchor().constraintEqualTo(topTitleLabel->trailingAnchor(), kHeaderInset),

        adView->topAnchor().constraintEqualTo(topIconImageView->bottomAnchor(), kHeaderGap),
        adView->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
        adView->widthAnchor().constraintEqualTo(container->widthAnchor()),
        holderHeight_,

        inquiryButton->topAnchor().constraintEqualTo(adView->bottomAnchor(), kButtonGap),
        inquiryButton->leadingAnchor().constraintEqualTo(container->leadingAnchor(), kHeaderInset),
        inquiryButton->heightAnchor().constraintEqualToConstant(kButtonHeight),
        closeButton->topAnchor().constraintEqualTo(adView->bottomAnchor(), kButtonGap),
        container->trailingAnchor().constraintEqualTo(closeButton->trailingAnchor(), kHeaderInset),
        closeButton->heightAnchor().constraintEqualToConstant(kButtonHeight),
    });
}

void VLTInterstitialDialogViewController::viewWillLayoutSubviews() {
    VLTInterstitialBaseViewController::viewWillLayoutSubviews();
    static_assert(Fit::kHeaderInset == kHeaderInset && Fit::kHeaderIconSize == kHeaderIconSize,
                  "the fit counts the header the base class places");
    // Guards against a pass that runs before buildLayout has made the constraints and the holder.
    if (!panelWidth_ || !holderHeight_ || !adView) return;
    // The holder is its width x kHolderAspect high, or as high as its content
    // needs when that is more (a narrow panel, a long description): the
    // panel's width is the widest at which either fits the window. The
    // content's text block is measured again at the width found, since
    // narrower texts may wrap into more lines.
    const platform::Size window = view()->bounds().size;
    // The widest panel at which a holder of width × kHolderAspect still fits the window.
    const double byAspect = Fit::forWindow(window, kHolderAspect).width;
    double width = byAspect;
    // The width only ever shrinks and the loop runs at most three passes. Say 340 leads to a next
    // width of 320: the text rewraps at 320, which gives 316, and if 316 then gives 316 or more,
    // the loop stops there.
    for (int pass = 0; pass < 3; ++pass) {
        const double content = adView->sizeThatFits(platform::Size{width, 0}).height;
        // The height of the part of the holder that does not scale with width, that is, its
        // content minus the media at the media view's aspect ratio.
        const double belowMedia = content - width * VLTMediaViewAspectRatio;
        const double next = std::min(byAspect, Fit::forWindow(window, VLTMediaViewAspectRatio, belowMedia).width);
        if (next >= width) break;
        width = next;
    }
    panelWidth_->setConstant(width);
    // Measured again at the final width, because the loop can end after three passes while the
    // text might still wrap into more lines; the holder is never shorter than its content.
    holderHeight_->setConstant(std::max(width * kHolderAspect, adView->sizeThatFits(platform::Size{width, 0}).height));
}

}  // namespace velotra
