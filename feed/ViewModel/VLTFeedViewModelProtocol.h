#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/Domain/VLTFeedItemRepository.h>
#include <velotra/feed/VLTFeedConfig.h>
#include <velotra/feed/ViewModel/VLTFeedViewType.h>
#include <velotra/platform/Foundation/Stream.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// What a tab's loads are doing, as its page shows it: a request is out
/// (the load-more row's spinner turns only then); a load failed and its
/// back-off runs; that back-off is over, so the page asks again while it is
/// shown; or nothing of that (idle).
enum class VLTFeedLoadState { Idle, Loading, BackingOff, RetryDue };

/// A tab's view model, as its page uses it.
class VELOTRAFEED_EXPORT VLTFeedViewModelProtocol {
public:
    virtual ~VLTFeedViewModelProtocol() = default;

    /// `loadMoreItems`: the page's load-more row came into view.
    virtual void loadMoreItems() = 0;
    /// The tab was selected again or the app came back to the foreground: a
    /// tab whose load failed, or that shows nothing but its error row, loads
    /// again (at most once per back-off period). Nothing by default.
    virtual void retry() {}
    /// The tab's load state: the current one at once, then every change.
    /// None by default: the page then leaves the load-more row's spinner
    /// turning from the moment the row is seen.
    virtual platform::Stream<VLTFeedLoadState> loadState() const { return platform::Stream<VLTFeedLoadState>::of({}); }
    /// `viewTypes`: the current rows at once, then every new array.
    virtual platform::Stream<VLTFeedViewTypes> viewTypes() const = 0;

    virtual std::shared_ptr<VLTFeedConfig> config() const = 0;
    virtual void setConfig(std::shared_ptr<VLTFeedConfig> config) = 0;
    virtual std::shared_ptr<VLTFeedItemRepository> repository() const = 0;
    /// Subscribes to the repository's list: the rows follow every published list.
    virtual void setRepository(std::shared_ptr<VLTFeedItemRepository> repository) = 0;

    /// `didSelectCategory:` (optional) - a category name, or nil for all.
    virtual void didSelectCategory(const std::optional<std::string>& category) { (void)category; }
};

}  // namespace velotra
