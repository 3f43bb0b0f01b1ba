#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/feed/Data/VLTFeedList.h>

#include <memory>
#include <vector>

namespace velotra {

/// One entry of the feed's list: an ad or an article, exactly one of them.
/// Immutable once made.
class VELOTRAFEED_EXPORT VLTFeedItem {
public:
    static std::shared_ptr<const VLTFeedItem> withAd(std::shared_ptr<VLTAd> ad);
    static std::shared_ptr<const VLTFeedItem> withArticle(std::shared_ptr<VLTArticle> article);

    const std::shared_ptr<VLTAd>& ad() const { return ad_; }
    const std::shared_ptr<VLTArticle>& article() const { return article_; }
    /// An ad item is one whose ad is set.
    bool isAd() const { return ad_ != nullptr; }

private:
    VLTFeedItem(std::shared_ptr<VLTAd> ad, std::shared_ptr<VLTArticle> article)
        : ad_(std::move(ad)), article_(std::move(article)) {}

    std::shared_ptr<VLTAd> ad_;
    std::shared_ptr<VLTArticle> article_;
};

/// The feed's items in order; copies share their storage (VLTFeedList), so a
/// list copied and appended to costs what it adds.
using VLTFeedItemList = VLTFeedList<std::shared_ptr<const VLTFeedItem>>;
/// A published list: an immutable snapshot, never changed after it was sent.
using VLTFeedItems = std::shared_ptr<const VLTFeedItemList>;

}  // namespace velotra
