#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>
#include <velotra/feed/UI/Component/VLTCallToActionView.h>
#include <velotra/native/Ad/VLTNativeAdView.h>
#include <velotra/native/UI/VLTAdViewHolder.h>
#include <velotra/platform/UI/Label.h>

#include <memory>
#include <string>

namespace velotra {

/// What the feed's two default cards share: a native ad view (impression
/// tracking, clicks and rewards are its work), the media view it drives and
/// a call-to-action that shows the ad's reward state. The card is its
/// native ad view's delegate and shows the state again at every render and
/// at every click, reward result and participation of the ad it shows now; a
/// late message about an ad it showed before changes nothing.
///
/// Trust: the ad's texts and URLs are the ad server's; they are shown or
/// handed to the image loader, never run.
///
/// Made in two phases (VLTAdViewHolder::create<T>()); a subclass builds its
/// card in initialize() and may override the call-to-action family. Main
/// thread only.
class VELOTRAFEED_EXPORT VLTFeedCardViewHolder : public VLTAdViewHolder, public VLTNativeAdViewDelegate {
public:
    explicit VLTFeedCardViewHolder(platform::Rect frame = {}) : VLTAdViewHolder(frame) {}

    /// `renderCTAViewForAd:` - the method of the ad's state
    /// (VLTCallToActionStateForAd, the choice every ready card of the kit makes).
    virtual void renderCTAViewForAd(const std::shared_ptr<VLTAd>& ad);
    /// No icon, no reward, the localized "verifying" text.
    virtual void renderCTAViewForVerifyingAd(const std::shared_ptr<VLTAd>& ad);
    /// The check icon, no reward, the localized "done" text.
    virtual void renderCTAViewForParticipatedAd(const std::shared_ptr<VLTAd>& ad);
    /// The coin icon, "+<available reward truncated, grouped>", the creative's call-to-action.
    virtual void renderCTAViewForRewardedAd(const std::shared_ptr<VLTAd>& ad);
    /// No icon, no reward, the creative's call-to-action.
    virtual void renderCTAViewForNonRewardedAd(const std::shared_ptr<VLTAd>& ad);

    // VLTNativeAdViewDelegate
    void VLTNativeAdViewWillRequestRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {}
    void VLTNativeAdViewDidRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad, VLTRewardResult) override;
    void VLTNativeAdViewDidParticipateAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) override;
    void VLTNativeAdViewDidClickAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) override;

    const std::shared_ptr<VLTNativeAdView>& nativeAdView() const { return nativeAdView_; }
    const std::shared_ptr<VLTMediaView>& mediaView() const { return mediaView_; }
    const std::shared_ptr<VLTCallToActionView>& cta() const { return cta_; }

    /// A whole number as the device's locale writes it ("1,234" in English).
    static std::string formatted(std::int64_t value);

protected:
    /// The card's margin above and below its native ad view, and the media
    /// view's inset from the sides.
    static constexpr double kCardMargin = 16;
    /// The media view's height at a card width.
    static double mediaHeight(double cardWidth) { return (cardWidth - 2 * kCardMargin) * VLTMediaViewAspectRatio; }
    /// The height of a view's content: a label's at a width, others' intrinsic (0 when none).
    static double heightOf(const platform::View& view, double width);

    /// Makes the native ad view (the holder's frame size, this card as its
    /// delegate), the media view inside it (the frame's width, no height,
    /// corners of 12, aspect fit) and the call-to-action; the subclass adds
    /// them to its layout.
    void makeCommonViews();

private:
    void refreshIfShown(const std::shared_ptr<VLTAd>& ad);

    std::shared_ptr<VLTNativeAdView> nativeAdView_;
    std::shared_ptr<VLTMediaView> mediaView_;
    std::shared_ptr<VLTCallToActionView> cta_;
};

}  // namespace velotra
