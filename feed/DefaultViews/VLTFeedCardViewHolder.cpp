/*
 * Builds the parts every default feed card shares and keeps the call-to-action in step with the
 * ad's reward state. makeCommonViews creates the native ad view, with this card as its delegate,
 * along with the media view and the call-to-action view. renderCTAViewForAd picks one of four
 * renderers from VLTCallToActionStateForAd, and each sets the icon, reward text and button text.
 * The reward, participation and click callbacks all pass through refreshIfShown, so they only
 * redraw for the ad the native ad view holds now.
 */
#include <velotra/feed/DefaultViews/VLTFeedCardViewHolder.h>

#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Utils/VLTJson.h>
#include <velotra/native/UI/VLTCallToActionState.h>
#include <velotra/platform/Services/Device.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/NumberFormatter.h>

#include <algorithm>
#include <cstdint>

namespace velotra {

std::string VLTFeedCardViewHolder::formatted(std::int64_t value) {
    // Without a device service the number is formatted for "en_US".
    auto device = platform::Services::device();
    return platform::NumberFormatter::decimalString(value, device ? device->localeIdentifier() : "en_US");
}

double VLTFeedCardViewHolder::heightOf(const platform::View& view, double width) {
    // A label is measured at the given width with an unbounded height of 0; other views use their
    // intrinsic height, and a negative one counts as 0.
    if (auto label = dynamic_cast<const platform::Label*>(&view)) return label->sizeThatFits(platform::Size{width, 0}).height;
    return std::max(0.0, view.intrinsicContentSize().height);
}

void VLTFeedCardViewHolder::makeCommonViews() {
    const auto size = frame().size;
    nativeAdView_ = VLTNativeAdView::create(platform::Rect::make(0, 0, size.width, size.height));
    // shared_from_this needs the holder to be owned by a shared_ptr already, so this only works
    // after two-phase creation, e.g. from initialize().
    nativeAdView_->setDelegate(std::dynamic_pointer_cast<VLTNativeAdViewDelegate>(shared_from_this()));
    mediaView_ = VLTMediaView::create(platform::Rect::make(0, 0, size.width, 0));
    mediaView_->layer()->cornerRadius = 12;
    mediaView_->setContentMode(ContentMode::ScaleAspectFit);
    cta_ = VLTCallToActionView::create();
    cta_->setBackgroundColor(MivoColor::trn_Feed_theme_main());
}

void VLTFeedCardViewHolder::renderCTAViewForAd(const std::shared_ptr<VLTAd>& ad) {
    // A null ad leaves the call-to-action as it was.
    if (!ad) return;
    switch (VLTCallToActionStateForAd(*ad)) {
        case VLTCallToActionState::Verifying: renderCTAViewForVerifyingAd(ad); break;
        case VLTCallToActionState::Participated: renderCTAViewForParticipatedAd(ad); break;
        case VLTCallToActionState::Rewarded: renderCTAViewForRewardedAd(ad); break;
        case VLTCallToActionState::NonRewarded: renderCTAViewForNonRewardedAd(ad); break;
    }
}

void VLTFeedCardViewHolder::renderCTAViewForVerifyingAd(const std::shared_ptr<VLTAd>&) {
    cta_->setIcon(nullptr);
    cta_->setRewardText(std::nullopt);
    cta_->setCallToActionText(MivoResource::localizedString("mv_natvie_ad_view_cta_verifying"));
}

void VLTFeedCardViewHolder::renderCTAViewForParticipatedAd(const std::shared_ptr<VLTAd>&) {
    cta_->setIcon(MivoResource::imageWithName("trn_ic_checkbox_circle"));
    cta_->setRewardText(std::nullopt);
    cta_->setCallToActionText(MivoResource::localizedString("mv_natvie_ad_view_cta_done"));
}

void VLTFeedCardViewHolder::renderCTAViewForRewardedAd(const std::shared_ptr<VLTAd>& ad) {
    cta_->setIcon(MivoResource::imageWithName("mv_ic_coin"));
    // The available reward goes through json::saturatingCast to int64 and is then formatted by
    // locale, so 1234 shows as "+1,234" in English.
    cta_->setRewardText("+" + formatted(json::saturatingCast<std::int64_t>(ad->getAvailableReward())));
    cta_->setCallToActionText(ad->creative()->callToAction());
}

void VLTFeedCardViewHolder::renderCTAViewForNonRewardedAd(const std::shared_ptr<VLTAd>& ad) {
    cta_->setIcon(nullptr);
    cta_->setRewardText(std::nullopt);
    cta_->setCallToActionText(ad->creative()->callToAction());
}

void VLTFeedCardViewHolder::refreshIfShown(const std::shared_ptr<VLTAd>& ad) {
    // This compares pointers, not contents, so a late callback about an ad shown earlier does not
    // redraw the current one.
    if (ad && nativeAdView_ && ad == nativeAdView_->ad()) renderCTAViewForAd(ad);
}

// Reward, participation and click all just redraw the shown ad's state; the reward result itself
// is not used.
void VLTFeedCardViewHolder::VLTNativeAdViewDidRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad,
                                                          VLTRewardResult) {
    refreshIfShown(ad);
}

void VLTFeedCardViewHolder::VLTNativeAdViewDidParticipateAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) {
    refreshIfShown(ad);
}

void VLTFeedCardViewHolder::VLTNativeAdViewDidClickAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) {
    refreshIfShown(ad);
}

}  // namespace velotra
