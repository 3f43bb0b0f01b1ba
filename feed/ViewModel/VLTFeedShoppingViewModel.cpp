/*
 * Builds the shopping tab's rows and keeps its category names. Rows come from the ads of the
 * selected category: spotlighted ones fill a carousel, and priced ones each get a shopping row.
 * With the filter UI on, publication waits for the category names, which are requested
 * asynchronously. The answer stores the names and publishes from the current list. A category
 * choice republishes and loads more when the list holds no ad of that category.
 */
#include <velotra/feed/ViewModel/VLTFeedShoppingViewModel.h>

#include <velotra/core/Lib/Resource/MivoResource.h>

namespace velotra {

VLTFeedShoppingViewModel::VLTFeedShoppingViewModel(std::shared_ptr<MivoGetCpsCategoriesUseCase> useCase)
    : getCpsCategoriesUseCase_(std::move(useCase)) {}

namespace {

bool inCategory(const VLTAd& ad, const std::optional<std::string>& selected) {
    // With no selection, every ad matches.
    return !selected || ad.product()->category() == selected;
}

}  // namespace

bool VLTFeedShoppingViewModel::hasAdsInCategory(const VLTFeedItemList& items) const {
    for (const auto& item : items)
        if (item->isAd() && inCategory(*item->ad(), selectedCategory_)) return true;
    return false;
}

VLTFeedViewTypes VLTFeedShoppingViewModel::rows(const VLTFeedItemList& items,
                                                const std::optional<std::vector<std::string>>& categories) const {
    VLTFeedViewTypes rows;
    if (categories) {
        auto row = std::make_shared<VLTFeedViewTypeCategory>();
        row->categories = *categories;
        rows.push_back(std::move(row));
    }
    auto carousel = std::make_shared<VLTFeedViewTypeCarousel>();
    VLTFeedViewTypes shopping;
    for (const auto& item : items) {
        // Articles and ads of other categories get no row at all.
        if (!item->isAd() || !inCategory(*item->ad(), selectedCategory_)) continue;
        const auto& ad = item->ad();
        // Spotlight and price are checked independently. A spotlighted priced ad appears both in
        // the carousel and as a row, while a free spotlighted ad appears in the carousel only.
        if (ad->product()->isSpotlighted()) carousel->ads.push_back(ad);
        if (ad->product()->price() != 0.0f) {
            auto row = std::make_shared<VLTFeedViewTypeCpsAd>();
            row->ad = ad;
            shopping.push_back(std::move(row));
        }
    }
    if (!carousel->ads.empty()) {
        carousel->title = MivoResource::localizedString("mv_feed_carousel_hot_shopping_deals_title");
        carousel->isShopping = true;
        rows.push_back(std::move(carousel));
    }
    rows.append(shopping);
    // The tail counts shopping rows only, so a category whose ads are all free shows its carousel
    // followed by the error row.
    appendTail(rows, shopping.size());
    return rows;
}

void VLTFeedShoppingViewModel::publishViewTypesFromItems(const VLTFeedItems& items) {
    const auto cfg = config();
    const bool filterUi = cfg && cfg->filterUiEnabled();
    // Nothing is published until names arrive; the request's answer does the publishing.
    if (filterUi && !categories_) {
        requestCategories();
        return;
    }
    publish(rows(items ? *items : VLTFeedItemList(), filterUi ? categories_ : std::nullopt));
}

void VLTFeedShoppingViewModel::requestCategories() {
    // Only one request runs at a time, and none is made without a use case.
    if (requestingCategories_ || !getCpsCategoriesUseCase_) return;
    requestingCategories_ = true;
    // Only a weak reference is captured, so a pending request does not keep the view model alive.
    // The cast back to this class in the callback relies on this object having created it.
    std::weak_ptr<VLTFeedTabViewModel> weak = weak_from_this();
    auto answered = [weak](std::optional<std::vector<std::string>> categories) {
        auto base = weak.lock();
        if (!base) return;
        auto self = std::static_pointer_cast<VLTFeedShoppingViewModel>(base);
        self->requestingCategories_ = false;
        // When no answer arrives, categories_ keeps its earlier value. The rows are then published
        // without a category row, and the next publication asks again.
        if (categories) self->categories_ = std::move(categories);
        // The rows are built from the repository's list as it is now, not from the list that
        // started the request.
        self->publish(self->rows(*self->currentItems(), self->categories_));
    };
    getCpsCategoriesUseCase_->execute().subscribeOutcome(
        [answered](const Json& reply) {
            if (!reply.is_array()) return answered(std::nullopt);
            std::vector<std::string> names;
            for (const auto& entry : reply)
                if (entry.is_string()) names.push_back(entry.get<std::string>());
            answered(std::move(names));
        },
        [answered](const platform::Error&) { answered(std::nullopt); }, [answered] { answered(std::nullopt); });
}

void VLTFeedShoppingViewModel::didSelectCategory(const std::optional<std::string>& category) {
    selectedCategory_ = category;
    const auto items = currentItems();
    publishViewTypesFromItems(items);
    // More is loaded when the list holds no ad of the category, priced or free.
    if (!hasAdsInCategory(*items)) loadMoreItems();
}

platform::Signal<int> VLTFeedShoppingViewModel::loadMoreSignal() {
    return repository()->fetchCpsAdItems(selectedCategory_);
}

}  // namespace velotra
