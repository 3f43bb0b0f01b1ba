#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/feed/Data/VLTFeedList.h>

#include <memory>
#include <string>
#include <vector>

namespace velotra {

/// The feed's tabs.
enum VLTFeedTabType : std::int32_t {
    VLTFeedTabTypeHome = 0,
    /// The one list shown when the tab UI is off.
    VLTFeedTabTypeSingleList = 1,
    /// The offers tab without a home tab.
    VLTFeedTabTypeOffers = 2,
    VLTFeedTabTypeOffersWithHome = 3,
    VLTFeedTabTypeShopping = 4,
};

/// The marker of a row of a feed page; each row model below is one kind.
/// Rows are immutable once published.
class VELOTRAFEED_EXPORT VLTFeedViewType {
public:
    virtual ~VLTFeedViewType() = default;
};

/// A page's rows in order; copies share their storage (VLTFeedList), so the
/// rows kept, published and shown for a long list are not copied per page.
using VLTFeedViewTypes = VLTFeedList<std::shared_ptr<const VLTFeedViewType>>;

/// The category picker row: category names.
class VELOTRAFEED_EXPORT VLTFeedViewTypeCategory : public VLTFeedViewType {
public:
    std::vector<std::string> categories;
};

/// A spotlighted carousel row.
class VELOTRAFEED_EXPORT VLTFeedViewTypeCarousel : public VLTFeedViewType {
public:
    std::string title;
    std::vector<std::shared_ptr<VLTAd>> ads;
    bool isShopping = false;
    /// Whether the arrow that jumps to a tab is shown.
    bool navigation = false;
};

/// An ad card row.
class VELOTRAFEED_EXPORT VLTFeedViewTypeAd : public VLTFeedViewType {
public:
    std::shared_ptr<VLTAd> ad;
};

/// A shopping card row.
class VELOTRAFEED_EXPORT VLTFeedViewTypeCpsAd : public VLTFeedViewType {
public:
    std::shared_ptr<VLTAd> ad;
};

/// An article card row.
class VELOTRAFEED_EXPORT VLTFeedViewTypeArticle : public VLTFeedViewType {
public:
    std::shared_ptr<VLTArticle> article;
};

/// The error (empty list) row.
class VELOTRAFEED_EXPORT VLTFeedViewTypeError : public VLTFeedViewType {};

/// The load-more row.
class VELOTRAFEED_EXPORT VLTFeedViewTypeLoadMore : public VLTFeedViewType {};

}  // namespace velotra
