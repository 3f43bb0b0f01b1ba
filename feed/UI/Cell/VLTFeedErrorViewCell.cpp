#include "feed/UI/Cell/VLTFeedErrorViewCell.h"

#include "platform/UI/LayoutConstraint.h"

namespace velotra {

void VLTFeedErrorViewCell::initialize() { setBackgroundColor(platform::Color::clear()); }

void VLTFeedErrorViewCell::setViewHolderClass(const VLTViewClass<VLTFeedErrorView>& viewHolderClass) {
    if (viewHolderClass_) return;
    viewHolderClass_ = viewHolderClass;
    const auto& content = contentView();
    viewHolder_ = viewHolderClass.create(content ? content->bounds() : platform::Rect{});
    if (!viewHolder_ || !content) return;
    content->addSubview(viewHolder_);
    viewHolder_->setTranslatesAutoresizingMaskIntoConstraints(false);
    platform::LayoutConstraint::pinEdges(viewHolder_, content);
}

}  // namespace velotra
