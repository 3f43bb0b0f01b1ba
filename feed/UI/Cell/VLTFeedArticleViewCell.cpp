/*
 * Builds an article cell's holder once, from the first holder class given, pinned into the content
 * view. Articles and height queries are passed on to it.
 */
#include <velotra/feed/UI/Cell/VLTFeedArticleViewCell.h>

namespace velotra {

void VLTFeedArticleViewCell::initialize() { setBackgroundColor(platform::Color::clear()); }

void VLTFeedArticleViewCell::setViewHolderClass(const VLTViewClass<VLTArticleViewHolder>& viewHolderClass) {
    // Once a class is set, later classes are ignored and the existing holder stays.
    if (viewHolderClass_) return;
    viewHolderClass_ = viewHolderClass;
    viewHolder_ = viewHolderClass.createPinned(contentView());
}

void VLTFeedArticleViewCell::setArticle(const std::shared_ptr<VLTArticle>& article) {
    if (viewHolder_) viewHolder_->renderArticle(article);
}

double VLTFeedArticleViewCell::fittingHeight(double width) const {
    // The holder is asked to fit that width with a height of 0; a cell with no holder yet answers
    // 0.
    return viewHolder_ ? viewHolder_->sizeThatFits(platform::Size{width, 0}).height : 0;
}

}  // namespace velotra
