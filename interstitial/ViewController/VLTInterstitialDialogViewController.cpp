#include <velotra/interstitial/ViewController/VLTInterstitialDialogViewController.h>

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

constexpr double kSideMargin = 24.0;
constexpr double kInnerMargin = 16.0;
constexpr double kHeaderIconSize = 24.0;
constexpr double kButtonHeight = 40.0;
// The holder's height over its width: the media at the kit's ratio and room
// below it for the icon, the texts and the call-to-action.
constexpr double kHolderAspect = VLTMediaViewAspectRatio + 0.25;
constexpr double kHeaderGap = 12.0;
constexpr double kButtonGap = kInnerMargin / 2;
// The panel's height besides the holder: the header above it, the buttons below.
constexpr double kChromeHeight = kInnerMargin + kHeaderIconSize + kHeaderGap + kButtonGap + kButtonHeight + kButtonGap;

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

void VLTInterstitialDialogViewController::viewWillLayoutSubviews() {
    VLTInterstitialBaseViewController::viewWillLayoutSubviews();
    if (!holderHeight_) return;
    const double holderHeight = std::max(view()->bounds().size.width - 2 * kSideMargin, 0.0) * kHolderAspect;
    holderHeight_->setConstant(holderHeight);
    containerHeight_->setConstant(holderHeight + kChromeHeight);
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

void VLTInterstitialDialogViewController::closeButtonTapped() {
    dismiss();
}

void VLTInterstitialDialogViewController::inquiryButtonTapped() {
    Velotra::showInquiryPage(shared_from_this());
}

void VLTInterstitialDialogViewController::buildLayout() {
    auto root = view();
    root->setBackgroundColor(Color{0, 0, 0, 0.5});

    container = std::make_shared<platform::View>();
    container->setBackgroundColor(Color{1, 1, 1, 1});
    container->layer()->cornerRadius = 12;
    container->setClipsToBounds(true);

    topIconImageView = std::make_shared<platform::ImageView>();
    topIconImageView->setImage(MivoResource::imageWithName("mivo_point_icon"));
    topTitleLabel = std::make_shared<platform::Label>();
    topTitleLabel->setFont(platform::Font::boldSystem(16));
    topTitleLabel->setText(MivoResource::localizedString("mv_interstitial_dialog_title"));
    adView = VLTAdViewHolder::create<VLTDefaultAdViewHolder>();

    std::weak_ptr<ViewController> weak = weak_from_this();
    auto screen = [weak] { return std::static_pointer_cast<VLTInterstitialDialogViewController>(weak.lock()); };
    closeButton = std::make_shared<platform::Button>();
    closeButton->setTitle(MivoResource::localizedString("mv_interstitial_dialog_close"), platform::ControlState::Normal);
    closeButton->addAction("closeButtonTapped:", [screen](platform::Control&) {
        if (auto self = screen()) self->closeButtonTapped();
    }, platform::ControlEvent::TouchUpInside);
    inquiryButton = std::make_shared<platform::Button>();
    inquiryButton->setTitle(MivoResource::localizedString("mv_interstitial_dialog_inquiry"),
                            platform::ControlState::Normal);
    inquiryButton->setHidden(true);
    inquiryButton->addAction("inquiryButtonTapped:", [screen](platform::Control&) {
        if (auto self = screen()) self->inquiryButtonTapped();
    }, platform::ControlEvent::TouchUpInside);

    container->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(container);
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
             topIconImageView, topTitleLabel, adView, inquiryButton, closeButton}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        container->addSubview(v);
    }
    // Heights follow the panel's width (viewWillLayoutSubviews).
    containerHeight_ = container->heightAnchor().constraintEqualToConstant(kChromeHeight);
    holderHeight_ = adView->heightAnchor().constraintEqualToConstant(0);
    LayoutConstraint::activate({
        container->leadingAnchor().constraintEqualTo(root->leadingAnchor(), kSideMargin),
        root->trailingAnchor().constraintEqualTo(container->trailingAnchor(), kSideMargin),
        container->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        containerHeight_,

        topIconImageView->topAnchor().constraintEqualTo(container->topAnchor(), kInnerMargin),
        topIconImageView->leadingAnchor().constraintEqualTo(container->leadingAnchor(), kInnerMargin),
        topIconImageView->widthAnchor().constraintEqualToConstant(kHeaderIconSize),
        topIconImageView->heightAnchor().constraintEqualToConstant(kHeaderIconSize),
        topTitleLabel->leadingAnchor().constraintEqualTo(topIconImageView->trailingAnchor(), 8),
        container->trailingAnchor().constraintEqualTo(topTitleLabel->trailingAnchor(), kInnerMargin),
        topTitleLabel->centerYAnchor().constraintEqualTo(topIconImageView->centerYAnchor()),

        adView->topAnchor().constraintEqualTo(topIconImageView->bottomAnchor(), kHeaderGap),
        adView->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
        adView->widthAnchor().constraintEqualTo(container->widthAnchor()),
        holderHeight_,

        inquiryButton->topAnchor().constraintEqualTo(adView->bottomAnchor(), kButtonGap),
        inquiryButton->leadingAnchor().constraintEqualTo(container->leadingAnchor(), kInnerMargin),
        inquiryButton->heightAnchor().constraintEqualToConstant(kButtonHeight),
        closeButton->topAnchor().constraintEqualTo(adView->bottomAnchor(), kButtonGap),
        container->trailingAnchor().constraintEqualTo(closeButton->trailingAnchor(), kInnerMargin),
        closeButton->heightAnchor().constraintEqualToConstant(kButtonHeight),
    });
}

}  // namespace velotra
