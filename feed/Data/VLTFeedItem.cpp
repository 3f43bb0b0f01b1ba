/*
 * Factories for the two kinds of feed item. They use new because the constructor is private, and
 * each one leaves the other member null.
 */
#include <velotra/feed/Data/VLTFeedItem.h>

namespace velotra {

std::shared_ptr<const VLTFeedItem> VLTFeedItem::withAd(std::shared_ptr<VLTAd> ad) {
    return std::shared_ptr<const VLTFeedItem>(new VLTFeedItem(std::move(ad), nullptr));
}

std::shared_ptr<const VLTFeedItem> VLTFeedItem::withArticle(std::shared_ptr<VLTArticle> article) {
    return std::shared_ptr<const VLTFeedItem>(new VLTFeedItem(nullptr, std::move(article)));
}

}  // namespace velotra
