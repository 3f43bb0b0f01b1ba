/*
 * Fills the header with a single native banner component pinned to its edges with insets, and
 * gives the banner a tinted background, a localized title and body, and an icon loaded by name.
 */
#include <velotra/feed/UI/Header/VLTFeedATTHeaderView.h>

#include <velotra/core/Lib/Component/MivoNativeBannerComponent.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/platform/UI/LayoutConstraint.h>

namespace velotra {

VLTFeedATTHeaderView::VLTFeedATTHeaderView(platform::Rect frame) : VLTFeedHeaderView(frame) {}

void VLTFeedATTHeaderView::initialize() {
    setBackgroundColor(platform::Color::clear());
    banner_ = MivoNativeBannerComponent::create();
    banner_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(banner_);
    // shared_from_this() needs the view already owned by a shared_ptr, so this must run after
    // construction and not in the constructor.
    platform::LayoutConstraint::pinEdges(banner_, shared_from_this(), platform::EdgeInsets{0, 16, 0, 16});
    banner_->setBackgroundColor(platform::Color::rgba(0.945, 0.949, 0.953, 1), 8);
    banner_->setTitle(MivoResource::localizedString("mv_feed_att_banner_title"));
    banner_->setBody(MivoResource::localizedString("mv_feed_att_banner_description"));
    banner_->setIcon(MivoResource::imageWithName("mv_feed_att_banner_icon"));
}

}  // namespace velotra
