/*
 * Builds an ad cell's holder once, from the first holder class given, pinned into the content
 * view. Each ad and each height query is passed on to that holder.
 */
#include <velotra/feed/UI/Cell/VLTFeedAdViewCell.h>

namespace velotra {

void VLTFeedAdViewCell::initialize() { setBackgroundColor(platform::Color::clear()); }

void VLTFeedAdViewCell::setViewHolderClass(const VLTViewClass<VLTAdViewHolder>& viewHolderClass) {
    // A reused cell keeps its first holder, so a different class passed later is ignored.
    if (viewHolderClass_) return;
    viewHolderClass_ = viewHolderClass;
    viewHolder_ = viewHolderClass.createPinned(contentView());
}

void VLTFeedAdViewCell::setAd(const std::shared_ptr<VLTAd>& ad) {
    if (viewHolder_) viewHolder_->renderAd(ad);
}

double VLTFeedAdViewCell::fittingHeight(double width) const {
    return viewHolder_ ? viewHolder_->sizeThatFits(platform::Size{width, 0}).height : 0;
}

}  // namespace velotra
