#include "feed/DefaultViews/VLTFeedDefaultArticleViewHolder.h"

#include "native/UI/VLTNibRegistry.h"

namespace velotra {

void VLTFeedDefaultArticleViewHolder::loadFromNib() {
    VLTNibRegistry::registerIfAbsent("VLTFeedDefaultArticleViewHolder", [](platform::View& owner) {
        return buildArticleCardLayout(owner, kCardInsets);
    });
    VLTDefaultArticleViewHolder::loadFromNib();
}

}  // namespace velotra
