#include "feed/ViewModel/VLTFeedHomeViewModel.h"

#include "core/Lib/Resource/MivoResource.h"

#include <algorithm>
#include <initializer_list>

namespace velotra {

std::vector<std::shared_ptr<VLTAd>> VLTFeedHomeViewModel::topOfferAds(const std::vector<std::shared_ptr<VLTAd>>& ads) {
    static const std::initializer_list<VLTRevenueType> groups[] = {{1, 2, 3}, {10, 9, 11, 13, 7}, {6}};
    std::vector<std::shared_ptr<VLTAd>> top;
    for (const auto& group : groups) {
        for (const auto& ad : ads) {
            if (top.size() == kCarouselLimit) return top;
            if (ad->product()->price() != 0.0f) continue;
            if (std::find(group.begin(), group.end(), ad->revenueType()) != group.end()) top.push_back(ad);
        }
    }
    return top;
}

VLTFeedViewTypes VLTFeedHomeViewModel::rows(const VLTFeedItemList& items, bool autoLoadingEnabled) {
    std::vector<std::shared_ptr<VLTAd>> ads;
    std::vector<std::shared_ptr<VLTAd>> deals;
    VLTFeedViewTypes articles;
    for (const auto& item : items) {
        if (item->isAd()) {
            ads.push_back(item->ad());
            if (item->ad()->product()->isSpotlighted() && deals.size() < kCarouselLimit) deals.push_back(item->ad());
        } else {
            auto row = std::make_shared<VLTFeedViewTypeArticle>();
            row->article = item->article();
            articles.push_back(std::move(row));
        }
    }
    VLTFeedViewTypes rows;
    auto top = topOfferAds(ads);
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
    rows.insert(rows.end(), articles.begin(), articles.end());
    if (items.empty())
        rows.push_back(std::make_shared<const VLTFeedViewTypeError>());
    else if (autoLoadingEnabled)
        rows.push_back(std::make_shared<const VLTFeedViewTypeLoadMore>());
    return rows;
}

void VLTFeedHomeViewModel::publishViewTypesFromItems(const VLTFeedItems& items) {
    publish(rows(items ? *items : VLTFeedItemList(), autoLoading()));
}

platform::Signal<int> VLTFeedHomeViewModel::loadMoreSignal() { return repository()->fetchArticleItems(); }

}  // namespace velotra
