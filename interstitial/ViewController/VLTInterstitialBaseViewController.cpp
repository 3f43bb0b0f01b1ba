/*
 * Holds what every interstitial screen shares: the configuration and delegate kept for the
 * screen's whole life, the close path, and the header and buttons built for subclasses. Closing
 * tells the delegate before asking the presenter to dismiss, so the host hears the finish while
 * the screen is still shown. The buttons made here reach the screen only through a weak pointer,
 * so their actions do not keep it alive. Subclasses call makeHeaderAndButtons, add the views
 * themselves, then activate headerConstraints together with their own constraints.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialBaseViewController.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Velotra.h>

#include <initializer_list>

namespace velotra {

VLTInterstitialBaseViewController::VLTInterstitialBaseViewController(
    std::shared_ptr<VLTInterstitialConfig> config, std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate)
    : config_(std::move(config)), delegate_(std::move(delegate)) {}

void VLTInterstitialBaseViewController::dismiss() {
    auto self = shared_from_this();  // the delegate may drop its last reference to this screen
    if (delegate_) delegate_->interstitialViewControllerDidFinish(self);
    // Without a presenter, already dismissed or never shown, only the delegate is told.
    if (auto presenter = presentingViewController()) presenter->dismiss(true);
}

void VLTInterstitialBaseViewController::closeButtonTapped() {
    dismiss();
}

void VLTInterstitialBaseViewController::inquiryButtonTapped() {
    Velotra::showInquiryPage(shared_from_this());
}

VLTInterstitialBaseViewController::HeaderAndButtons VLTInterstitialBaseViewController::makeHeaderAndButtons(
    CloseLook close) {
    HeaderAndButtons parts;
    parts.icon = std::make_shared<platform::ImageView>();
    parts.icon->setImage(MivoResource::imageWithName("mivo_point_icon"));
    parts.title = std::make_shared<platform::Label>();
    parts.title->setFont(platform::Font::boldSystem(16));
    parts.title->setText(MivoResource::localizedString("mv_interstitial_dialog_title"));

    // A weak capture, so the buttons' actions do not keep the screen that owns them alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The static cast holds because the weak pointer comes from this very object.
    auto screen = [weak] { return std::static_pointer_cast<VLTInterstitialBaseViewController>(weak.lock()); };
    parts.closeButton = std::make_shared<platform::Button>();
    // The sheet passes Image, giving it an icon close button instead of a titled one.
    if (close == CloseLook::Title)
        parts.closeButton->setTitle(MivoResource::localizedString("mv_interstitial_dialog_close"),
                                    platform::ControlState::Normal);
    else
        parts.closeButton->setImage(MivoResource::imageWithName("close"), platform::ControlState::Normal);
    parts.closeButton->addAction("closeButtonTapped:", [screen](platform::Control&) {
        if (auto self = screen()) self->closeButtonTapped();
    }, platform::ControlEvent::TouchUpInside);
    parts.inquiryButton = std::make_shared<platform::Button>();
    parts.inquiryButton->setTitle(MivoResource::localizedString("mv_interstitial_dialog_inquiry"),
                                  platform::ControlState::Normal);
    // Hidden by default; a subclass shows it, as the sheet does when showInquiryButton is set.
    parts.inquiryButton->setHidden(true);
    parts.inquiryButton->addAction("inquiryButtonTapped:", [screen](platform::Control&) {
        if (auto self = screen()) self->inquiryButtonTapped();
    }, platform::ControlEvent::TouchUpInside);
    // Autoresizing is turned off so these views follow only the constraints the caller activates.
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
             parts.icon, parts.title, parts.closeButton, parts.inquiryButton})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    return parts;
}

std::vector<std::shared_ptr<platform::LayoutConstraint>> VLTInterstitialBaseViewController::headerConstraints(
    const HeaderAndButtons& parts, const std::shared_ptr<platform::View>& container) {
    // Only the icon and title are placed here; each screen places its close and inquiry buttons
    // itself.
    return {
        parts.icon->topAnchor().constraintEqualTo(container->topAnchor(), kHeaderInset),
        parts.icon->leadingAnchor().constraintEqualTo(container->leadingAnchor(), kHeaderInset),
        parts.icon->widthAnchor().constraintEqualToConstant(kHeaderIconSize),
        parts.icon->heightAnchor().constraintEqualToConstant(kHeaderIconSize),
        parts.title->leadingAnchor().constraintEqualTo(parts.icon->trailingAnchor(), 8),
        parts.title->centerYAnchor().constraintEqualTo(parts.icon->centerYAnchor()),
    };
}

}  // namespace velotra
