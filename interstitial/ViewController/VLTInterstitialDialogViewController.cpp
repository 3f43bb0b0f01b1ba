#include <velotra/interstitial/ViewController/VLTInterstitialDialogViewController.h>

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Velotra.h>
#include <velotra/native/UI/VLTAdViewHolder.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <initializer_list>

namespace velotra {

namespace {

using platform::Color;
using platform::LayoutConstraint;

constexpr double kSideMargin = 24.0;
constexpr double kButtonHeight = 40.0;
constexpr double kHeaderGap = 12.0;
constexpr double kButtonGap = 8.0;

}  // namespace

VLTInterstitialDialogViewController::VLTInterstitialDialogViewController(
    std::shared_ptr<VLTAd> ad, std::shared_ptr<VLTInterstitialConfig> config,
    std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate)
    : VLTInterstitialBaseViewController(std::move(config), std::move(delegate)), ad_(std::move(ad)) {}

void VLTInterstitialDialogViewController::viewDidLoad() {
    VLTInterstitialBaseViewController::viewDidLoad();
    buildLayout();
    applyConfig();

    std::weak_ptr<ViewController> weak = weak_from_this();
    rootTap_ = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<VLTInterstitialDialogViewController>(weak.lock())) self->dismiss();
    });
    view()->addGestureRecognizer(rootTap_);

    const auto& c = config();
    adView->ctaViewBackgroundColor = c ? c->ctaViewBackgroundColor : nullptr;
    adView->ctaViewTextColor = c ? c->ctaViewTextColor : nullptr;
    adView->ctaViewIcon = c ? c->ctaViewIcon : nullptr;
    adView->setDetailViewPadding(kDetailViewPadding);
    adView->renderAd(ad_);
}

void VLTInterstitialDialogViewController::applyConfig() {
    const auto& c = config();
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
    LayoutConstraint::activate({
        container->leadingAnchor().constraintEqualTo(root->leadingAnchor(), kSideMargin),
        root->trailingAnchor().constraintEqualTo(container->trailingAnchor(), kSideMargin),
        container->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        container->bottomAnchor().constraintEqualTo(closeButton->bottomAnchor(), kButtonGap),

        container->trailingAnchor().constraintEqualTo(topTitleLabel->trailingAnchor(), kHeaderInset),

        adView->topAnchor().constraintEqualTo(topIconImageView->bottomAnchor(), kHeaderGap),
        adView->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
        adView->widthAnchor().constraintEqualTo(container->widthAnchor()),
        adView->heightAnchor().constraintEqualTo(adView->widthAnchor(), kHolderAspect, 0),

        inquiryButton->topAnchor().constraintEqualTo(adView->bottomAnchor(), kButtonGap),
        inquiryButton->leadingAnchor().constraintEqualTo(container->leadingAnchor(), kHeaderInset),
        inquiryButton->heightAnchor().constraintEqualToConstant(kButtonHeight),
        closeButton->topAnchor().constraintEqualTo(adView->bottomAnchor(), kButtonGap),
        container->trailingAnchor().constraintEqualTo(closeButton->trailingAnchor(), kHeaderInset),
        closeButton->heightAnchor().constraintEqualToConstant(kButtonHeight),
    });
}

}  // namespace velotra
