#include "feed/UI/Cell/VLTFeedAdViewCell.h"

#include "platform/UI/LayoutConstraint.h"

namespace velotra {

void VLTFeedAdViewCell::initialize() { setBackgroundColor(platform::Color::clear()); }

void VLTFeedAdViewCell::setViewHolderClass(const VLTViewClass<VLTAdViewHolder>& viewHolderClass) {
    if (viewHolderClass_) return;
    viewHolderClass_ = viewHolderClass;
    const auto& content = contentView();
    viewHolder_ = viewHolderClass.create(content ? content->bounds() : platform::Rect{});
    if (!viewHolder_ || !content) return;
    content->addSubview(viewHolder_);
    viewHolder_->setTranslatesAutoresizingMaskIntoConstraints(false);
    platform::LayoutConstraint::pinEdges(viewHolder_, content);
}

void VLTFeedAdViewCell::setAd(const std::shared_ptr<VLTAd>& ad) {
    if (viewHolder_) viewHolder_->renderAd(ad);
}

double VLTFeedAdViewCell::fittingHeight(double width) const {
    return viewHolder_ ? viewHolder_->sizeThatFits(platform::Size{width, 0}).height : 0;
}

}  // namespace velotra
