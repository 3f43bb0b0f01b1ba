/*
 * Builds the home tab's rows from the feed list. Ads are split from articles: free ads of chosen
 * revenue types become a top-offers carousel, spotlighted ads become a hot-deals carousel, and the
 * articles follow as one row each. A tail row closes the rows. A retry of an empty list refetches
 * the whole page, while load more fetches articles only.
 */
#include <velotra/feed/ViewModel/VLTFeedHomeViewModel.h>

#include <velotra/core/Lib/Resource/MivoResource.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace velotra {

namespace {

// The top offers among the ads of a list, without copying the ads passed over.
template <class AdAt>
std::vector<std::shared_ptr<VLTAd>> pickTopOffers(std::size_t count, AdAt adAt, std::size_t limit) {
    // The groups are scanned in this order, each over the whole list, so an ad of an earlier group
    // always ranks above one of a later group. An ad whose type is in no group is never picked.
    static const std::initializer_list<VLTRevenueType> groups[] = {{1, 2, 3}, {10, 9, 11, 13, 7}, {6}};
    std::vector<std::shared_ptr<VLTAd>> top;
    for (const auto& group : groups) {
        for (std::size_t i = 0; i < count; ++i) {
            // The limit is checked before each ad, so the result stops at exactly limit ads. With
            // five free ads in the first group, the later groups are never read.
            if (top.size() == limit) return top;
            const auto& ad = adAt(i);
            if (std::find(group.begin(), group.end(), ad->revenueType()) == group.end()) continue;
            // Only an ad priced at exactly zero counts as a top offer.
            if (ad->product()->price() == 0.0f) top.push_back(ad);
        }
    }
    return top;
}

}  // namespace

std::vector<std::shared_ptr<VLTAd>> VLTFeedHomeViewModel::topOfferAds(const std::vector<std::shared_ptr<VLTAd>>& ads) {
    return pickTopOffers(ads.size(), [&](std::size_t i) -> const std::shared_ptr<VLTAd>& { return ads[i]; },
                         kCarouselLimit);
}

VLTFeedViewTypes VLTFeedHomeViewModel::rows(const VLTFeedItemList& items, bool autoLoadingEnabled) {
    std::vector<const VLTFeedItem*> ads;
    std::vector<std::shared_ptr<VLTAd>> deals;
    VLTFeedViewTypes articles;
    for (const auto& item : items) {
        if (item->isAd()) {
            ads.push_back(item.get());
            // Deals are the first kCarouselLimit spotlighted ads in list order, priced or free. A
            // free spotlighted ad of a listed type can therefore appear in both carousels.
            if (deals.size() < kCarouselLimit && item->ad()->product()->isSpotlighted()) deals.push_back(item->ad());
        } else {
            auto row = std::make_shared<VLTFeedViewTypeArticle>();
            row->article = item->article();
            articles.push_back(std::move(row));
        }
    }
    VLTFeedViewTypes rows;
    // This leaves room for the two carousels and one tail row beside the articles.
    rows.reserve(articles.size() + 3);
    auto top = pickTopOffers(
        ads.size(), [&](std::size_t i) -> const std::shared_ptr<VLTAd>& { return ads[i]->ad(); }, kCarouselLimit);
    if (!top.empty()) {
        auto row = std::make_shared<VLTFeedViewTypeCarousel>();
        row->title = MivoResource::localizedString("mv_feed_carousel_top_offers_title");
        row->ads = std::move(top);
        row->navigation = true;
        rows.push_back(std::move(row));
    }
    if (!deals.empty()) {
        auto row = std::make_shared<VLTFeedViewTypeCarousel>();
        row->title = MivoResource::localizedString("mv_feed_carousel_hot_shopping_deals_title");
        row->ads = std::move(deals);
        row->navigation = true;
        row->isShopping = true;
        rows.push_back(std::move(row));
    }
    rows.append(articles);
    // An empty list shows the error row alone. A non-empty one ends in a load-more row only while
    // auto loading is on, and otherwise has no tail.
    if (items.empty())
        rows.push_back(std::make_shared<const VLTFeedViewTypeError>());
    else if (autoLoadingEnabled)
        rows.push_back(std::make_shared<const VLTFeedViewTypeLoadMore>());
    return rows;
}

void VLTFeedHomeViewModel::publishViewTypesFromItems(const VLTFeedItems& items) {
    // A null list is treated as empty, which yields only the error row.
    publish(rows(items ? *items : VLTFeedItemList(), autoLoading()));
}

platform::Signal<int> VLTFeedHomeViewModel::loadMoreSignal() { return repository()->fetchArticleItems(); }

platform::Signal<int> VLTFeedHomeViewModel::retrySignal() {
    // Nothing to show: its carousels need ads as much as articles.
    if (currentItems()->empty()) return repository()->fetchItems({kVLTFeedRevenueTypeNonCps});
    // A list with items pages further articles, the same as load more.
    return loadMoreSignal();
}

}  // namespace velotra
