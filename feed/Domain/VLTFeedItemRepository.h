#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/core/Models/VLTRevenueTypeMap.h>
#include <velotra/feed/Data/VLTFeedItem.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/Foundation/Stream.h>

#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The revenue type of shopping ads, and the filter "every type but shopping".
inline constexpr VLTRevenueType kVLTFeedRevenueTypeCps = 12;
inline constexpr VLTRevenueType kVLTFeedRevenueTypeNonCps = -12;

/// The feed's one list of ads and articles, filled page by page.
///
/// Every fetch returns a cold signal: nothing is requested until it is
/// subscribed. A fetch that stores a page sends 1 and completes; it fails with
/// the request's VLTError (as a stream error), or with the empty-response
/// error (code 4) when the page holds nothing or paging has ended.
class VELOTRAFEED_EXPORT VLTFeedItemRepository {
public:
    virtual ~VLTFeedItemRepository() = default;

    /// `reset`: empties the list, rewinds every cursor and publishes the empty list.
    virtual void reset() = 0;
    /// `fetchItems`: a mixed page of ads of every type and articles.
    virtual platform::Signal<int> fetchItems() = 0;
    /// `fetchItemsWithRevenueTypes:` - a page of ads of these types (all when
    /// empty) and a page of articles, mixed by the unit's article ratio.
    virtual platform::Signal<int> fetchItems(const std::vector<VLTRevenueType>& revenueTypes) = 0;
    /// `fetchAdItemsWithRevenueTypes:` - a page of ads of these types (all when
    /// empty), no articles.
    virtual platform::Signal<int> fetchAdItems(const std::vector<VLTRevenueType>& revenueTypes) = 0;
    /// `fetchCpsAdItemsWithCategory:` - shopping ads of the category (all when nil).
    virtual platform::Signal<int> fetchCpsAdItems(const std::optional<std::string>& category) = 0;
    virtual platform::Signal<int> fetchArticleItems() = 0;
    /// `items`: the current list at once, then every list published later.
    virtual platform::Stream<VLTFeedItems> items() const = 0;
    /// The list `items` holds now.
    virtual VLTFeedItems currentItems() const = 0;
    /// `setItems:` - replaces the list and publishes it.
    virtual void setItems(VLTFeedItems items) = 0;
    /// Whether `list`, published last, is `earlier` with items appended (a
    /// page stored on it), so a view of `earlier` needs only the new items.
    /// False when it cannot tell (the default).
    virtual bool isAppended(const VLTFeedItems& list, const VLTFeedItems& earlier) const {
        (void)list;
        (void)earlier;
        return false;
    }
};

}  // namespace velotra
