#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/DefaultViews/VLTFeedCardViewHolder.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>

#include <memory>

namespace velotra {

/// The feed's default ad card: the media (image or video) at the top, the
/// body text under it, then the icon with the title and the "sponsord" tag
/// beside the call-to-action. Only the media and the call-to-action are
/// clickable. Built in code, no layout file. Same trust, threading and
/// construction as VLTFeedCardViewHolder.
class VELOTRAFEED_EXPORT VLTFeedDefaultAdViewHolder : public VLTFeedCardViewHolder {
public:
    explicit VLTFeedDefaultAdViewHolder(platform::Rect frame = {}) : VLTFeedCardViewHolder(frame) {}
    /// setupView, then setupLayout.
    void initialize() override;

    /// The native view's ad, the body, the icon (loaded, no placeholder), the
    /// title, the tag, then the call-to-action state.
    void renderAd(const std::shared_ptr<VLTAd>& ad) override;

    /// The width given, and the height its content takes at that width.
    platform::Size sizeThatFits(platform::Size size) const override;

    std::string className() const override { return "VLTFeedDefaultAdViewHolder"; }

protected:
    virtual void setupView();
    virtual void setupLayout();

    std::shared_ptr<platform::Label> description_;
    std::shared_ptr<platform::ImageView> iconView_;
    std::shared_ptr<platform::Label> title_;
    std::shared_ptr<platform::Label> sponsored_;
};

}  // namespace velotra
