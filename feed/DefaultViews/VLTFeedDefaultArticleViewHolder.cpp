/*
 * Registers the feed's article layout, built with kCardInsets, under the card's name unless a
 * layout is already registered there, then loads it through the base class.
 */
#include <velotra/feed/DefaultViews/VLTFeedDefaultArticleViewHolder.h>

#include <velotra/native/UI/VLTNibRegistry.h>

namespace velotra {

void VLTFeedDefaultArticleViewHolder::loadFromNib() {
    VLTNibRegistry::registerIfAbsent("VLTFeedDefaultArticleViewHolder", [](platform::View& owner) {
        return buildArticleCardLayout(owner, kCardInsets);
    });
    VLTDefaultArticleViewHolder::loadFromNib();
}

}  // namespace velotra
