#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/native/Ad/VLTNativeAdView.h>
#include <velotra/native/UI/VLTAdViewHolder.h>
#include <velotra/native/Config/VLTStateValue.h>
#include <velotra/platform/UI/Image.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>

#include <memory>
#include <string>

namespace velotra {

class VLTDefaultAdViewHolder;
/// The built-in "VLTDefaultAdViewHolder" layout (registered with VLTNibRegistry).
std::vector<std::shared_ptr<platform::View>> buildDefaultHolderLayout(platform::View& owner);

/// A ready-made ad layout: a native ad view with title, description, icon,
/// media view and a call-to-action whose icon, text and colours follow the
/// ad's reward state (verifying, participated, rewarded, non-rewarded) and
/// the host's optional style. The layout is all constraints: the media view
/// across the top at the kit's ratio (height = width x
/// VLTMediaViewAspectRatio), the icon and texts below it, the call-to-action
/// under the texts.
///
/// The layout is loaded by name from VLTNibRegistry ("VLTDefaultAdViewHolder"
/// unless a subclass names another) and connects the outlets below. A
/// subclass may override nibName(), detailViewPadding(),
/// mediaViewCornerRadius(), renderAd() and the call-to-action family; the
/// holder reads them through those virtuals.
///
/// The holder is its ad view's delegate. It redraws the call-to-action on a
/// click, a participation or a landing page's opening of the ad it shows
/// now; a late message about an ad it showed before changes nothing.
///
/// A host listens to the card by subclassing it, never by setting its own
/// delegate on `adView`: that takes the messages from the card, which then
/// still offers the reward after it was paid, and a second tap runs the
/// landing again for nothing. The subclass overrides the messages it wants
/// (the VLTNativeAdViewDelegate ones below, or any other of that protocol)
/// and calls the card's own first:
///
///     struct MyCard : VLTDefaultAdViewHolder {
///         void VLTNativeAdViewDidClickAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad) override {
///             VLTDefaultAdViewHolder::VLTNativeAdViewDidClickAd(view, ad);   // the card redraws
///             // the host's own work
///         }
///     };
///     auto card = VLTAdViewHolder::create<MyCard>();
///
/// Made in two phases (VLTAdViewHolder::create<T>()). Main thread only.
class VELOTRANATIVE_EXPORT VLTDefaultAdViewHolder : public VLTAdViewHolder, public VLTNativeAdViewDelegate {
public:
    /// The call-to-action colour of every state before the host's style:
    /// VLTCallToActionDefaultColor (opaque RGB 253/133/135).
    static platform::Color defaultCtaColor();

    explicit VLTDefaultAdViewHolder(platform::Rect frame = {}) : VLTAdViewHolder(frame) {}

    /// Loads the layout (loadFromNib).
    void initialize() override;

    /// `+nibName` - "VLTDefaultAdViewHolder".
    virtual std::string nibName() const { return "VLTDefaultAdViewHolder"; }
    /// Left and right inset of the text block; 0 unless set or overridden.
    virtual double detailViewPadding() const { return detailViewPadding_; }
    void setDetailViewPadding(double padding) { detailViewPadding_ = padding; }
    /// Corner radius of the media view; 0 unless set or overridden.
    virtual double mediaViewCornerRadius() const { return mediaViewCornerRadius_; }
    void setMediaViewCornerRadius(double radius) { mediaViewCornerRadius_ = radius; }

    /// The host's style (null: the defaults): images for the icon, colours
    /// for the text and the background.
    std::shared_ptr<VLTImageStateValue> ctaViewIcon;
    std::shared_ptr<VLTColorStateValue> ctaViewBackgroundColor;
    std::shared_ptr<VLTColorStateValue> ctaViewTextColor;

    /// `renderAd:` - texts, icon, call-to-action, then the ad view's ad,
    /// media view and clickable views (call-to-action, title, description,
    /// icon, media), the media view's corner radius and the paddings. A null
    /// ad clears the holder: its texts go and its ad view shows no ad and
    /// takes no taps (no click, impression or landing of the earlier ad).
    void renderAd(const std::shared_ptr<VLTAd>& ad) override;

    /// The height the built-in layout needs at `size.width` for the ad shown:
    /// the media at its proportions, then the icon and the texts at their
    /// widths, the call-to-action under them and a margin below it.
    platform::Size sizeThatFits(platform::Size size) const override;

    /// `renderCTAViewForAd:` - the method of the ad's state
    /// (VLTCallToActionStateForAd, the choice every ready card of the kit
    /// makes). A state without a reward icon hides the icon, and the hidden
    /// icon takes no space; the icon's constraints keep their values.
    virtual void renderCTAViewForAd(const std::shared_ptr<VLTAd>& ad);
    virtual void renderCTAViewForNonRewardedAd(const std::shared_ptr<VLTAd>& ad);
    /// "+<available reward, truncated, grouped in the current locale> <call to action>".
    virtual void renderCTAViewForRewardedAd(const std::shared_ptr<VLTAd>& ad);
    virtual void renderCTAViewForVerifyingAd(const std::shared_ptr<VLTAd>& ad);
    virtual void renderCTAViewForParticipatedAd(const std::shared_ptr<VLTAd>& ad);
    virtual void renderCustomConfigurationForEnabledOption();
    virtual void renderCustomConfigurationForDisabledOption();

    /// `imageNamed:` - an image of the kit's resources.
    static std::shared_ptr<platform::Image> imageNamed(const std::string& name);

    // VLTNativeAdViewDelegate
    void VLTNativeAdViewWillRequestRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {}
    void VLTNativeAdViewDidRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&, VLTRewardResult) override {}
    void VLTNativeAdViewDidParticipateAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad) override;
    void VLTNativeAdViewDidClickAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad) override;
    void VLTNativeAdViewDidWillOpenLandingPageForAd(VLTNativeAdView& view, const std::shared_ptr<VLTAd>& ad) override;

    std::string className() const override { return "VLTDefaultAdViewHolder"; }

    // Outlets, connected by the layout.
    std::shared_ptr<VLTNativeAdView> adView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> descriptionLabel;
    std::shared_ptr<platform::ImageView> iconImageView;
    std::shared_ptr<platform::View> ctaButtonView;
    std::shared_ptr<platform::ImageView> rewardIcon;
    std::shared_ptr<platform::Label> ctaButtonTextLabel;
    std::shared_ptr<VLTMediaView> mediaView;
    std::shared_ptr<platform::LayoutConstraint> rewardIconWidth;
    std::shared_ptr<platform::LayoutConstraint> rewardIconHeight;
    std::shared_ptr<platform::LayoutConstraint> rewardIconLeading;
    std::shared_ptr<platform::LayoutConstraint> detailViewPaddingRight;
    std::shared_ptr<platform::LayoutConstraint> detailViewPaddingLeft;
    std::shared_ptr<platform::LayoutConstraint> ctaButtonTopMargin;
    std::shared_ptr<platform::LayoutConstraint> iconImageViewHeight;

protected:
    /// `loadFromNib` - builds the layout named by nibName() with this holder
    /// as owner, adds its first view, pins the ad view to the edges and
    /// becomes its delegate.
    virtual void loadFromNib();

private:
    // Re-renders the call-to-action only for the ad shown now.
    void refreshCTAIfShown(const std::shared_ptr<VLTAd>& ad);
    void showRewardIcon(const std::string& imageName);
    void hideRewardIcon();
    void clearAd();
    friend std::vector<std::shared_ptr<platform::View>> buildDefaultHolderLayout(platform::View& owner);

    double detailViewPadding_ = 0;
    double mediaViewCornerRadius_ = 0;
};

}  // namespace velotra
