#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/DefaultViews/VLTFeedCardViewHolder.h>
#include <velotra/platform/UI/Label.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

class MivoBoundedLabel;
class VLTProduct;

/// The numbers a product card shows, as the device's locale writes them.
/// The discount and the struck list price are shown only for a real
/// discount (0 < discounted price < price); otherwise they are nil and the
/// selling price is the list price. Every number is clamped to the integer
/// range before it is truncated.
struct VELOTRAFEED_EXPORT VLTFeedProductNumbers {
    std::string sellingPrice;
    std::optional<std::string> discount;
    std::optional<std::string> listPrice;

    static VLTFeedProductNumbers of(const VLTProduct& product);
};

/// The feed's default product card: the media at the top, then the title,
/// the selling price with the discount beside it, the struck list price, the
/// category tag and the call-to-action on its right. The whole card is
/// clickable. Built in code, no layout file. Same trust, threading and
/// construction as VLTFeedCardViewHolder.
class VELOTRAFEED_EXPORT VLTFeedDefaultCpsAdViewHolder : public VLTFeedCardViewHolder {
public:
    explicit VLTFeedDefaultCpsAdViewHolder(platform::Rect frame = {}) : VLTFeedCardViewHolder(frame) {}
    /// Lets the native ad view go: it is one of its own clickable views.
    ~VLTFeedDefaultCpsAdViewHolder() override;
    /// Builds the card and its constraints.
    void initialize() override;

    /// The native view's ad, the title, the numbers, the category, then the
    /// call-to-action state.
    void renderAd(const std::shared_ptr<VLTAd>& ad) override;

    /// The width given, and the height its content takes at that width.
    platform::Size sizeThatFits(platform::Size size) const override;

    std::string className() const override { return "VLTFeedDefaultCpsAdViewHolder"; }

protected:
    std::shared_ptr<platform::Label> title_;
    std::shared_ptr<platform::Label> discountedPrice_;
    std::shared_ptr<platform::Label> discount_;
    std::shared_ptr<platform::Label> price_;
    std::shared_ptr<MivoBoundedLabel> category_;
};

}  // namespace velotra
