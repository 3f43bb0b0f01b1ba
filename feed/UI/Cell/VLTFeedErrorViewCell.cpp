/*
 * Gives the error row a clear background and builds its error view once, from the first class
 * given, pinned to the content view.
 */
#include <velotra/feed/UI/Cell/VLTFeedErrorViewCell.h>

namespace velotra {

void VLTFeedErrorViewCell::initialize() { setBackgroundColor(platform::Color::clear()); }

void VLTFeedErrorViewCell::setViewHolderClass(const VLTViewClass<VLTFeedErrorView>& viewHolderClass) {
    if (viewHolderClass_) return;
    viewHolderClass_ = viewHolderClass;
    viewHolder_ = viewHolderClass.createPinned(contentView());
}

}  // namespace velotra
