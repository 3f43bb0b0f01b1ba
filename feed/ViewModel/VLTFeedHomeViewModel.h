#pragma once

#include <velotra/feed/ViewModel/VLTFeedTabViewModel.h>

#include <memory>
#include <vector>

namespace velotra {

/// The home tab: a carousel of top offers, a carousel of hot shopping deals,
/// then the articles. Its load more fetches articles; a retry of an empty
/// home fetches the page the first load asks for its ads and articles.
class VLTFeedHomeViewModel : public VLTFeedTabViewModel {
public:
    /// The most ads in each home carousel.
    static constexpr std::size_t kCarouselLimit = 5;

    /// `items:` - the home rows of a list.
    static VLTFeedViewTypes rows(const VLTFeedItemList& items, bool autoLoadingEnabled);
    /// `topOfferAds:` - free ads (price 0), cpc/cpm/cpv first, then the social
    /// types, then cpa, each group in list order; at most five.
    static std::vector<std::shared_ptr<VLTAd>> topOfferAds(const std::vector<std::shared_ptr<VLTAd>>& ads);

protected:
    void publishViewTypesFromItems(const VLTFeedItems& items) override;
    platform::Signal<int> loadMoreSignal() override;
    platform::Signal<int> retrySignal() override;
};

}  // namespace velotra
