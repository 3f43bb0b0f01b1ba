/*
 * Filters and lays out the offers tab. A filter, built once per call from the configuration and
 * the selected category, decides which ads and articles get a row, and the rows end in an error or
 * load-more tail. Later pages are appended before that tail, and shownRows_ carries the item-row
 * count from a full publication into those appends so the tail stays right. Choosing a category
 * republishes from the current list, and each load asks the repository for the selection's revenue
 * types.
 */
#include <velotra/feed/ViewModel/VLTFeedOffersViewModel.h>

#include <velotra/core/Lib/Resource/MivoResource.h>

#include <algorithm>

namespace velotra {

VLTFeedOffersViewModel::VLTFeedOffersViewModel()
    : categoryTypes_{{MivoResource::localizedString("mv_feed_category_sns"), {10, 9, 11, 13, 7}},
                     {MivoResource::localizedString("mv_feed_category_participation"), {4, 5}},
                     {MivoResource::localizedString("mv_feed_category_mission"), {6}}} {}

const std::vector<VLTRevenueType>* VLTFeedOffersViewModel::selectedTypes() const {
    // A null result means no category narrows the filter: articles and ads of any revenue type
    // pass it.
    if (!selectedCategory_) return nullptr;
    for (const auto& [name, types] : categoryTypes_)
        if (name == *selectedCategory_) return &types;
    // The result is non-null and empty, so an unmatched name also drops every article.
    return &unknownCategory_;  // a name of no category matches no ad
}

namespace {

// What the filter reads of the configuration and the selection, once per list.
struct OffersFilter {
    // True when there is no configuration or the tab UI is off; then every item passes unfiltered.
    bool whole = true;
    bool home = false;
    const std::vector<VLTRevenueType>* types = nullptr;

    bool passes(const VLTFeedItem& item) const {
        if (whole) return true;
        const bool isAd = item.isAd();
        // With a home tab enabled, articles are left out of this tab.
        if (home && !isAd) return false;
        // Without a home tab, articles show only while no category is selected.
        if (!isAd) return !types;
        if (types && std::find(types->begin(), types->end(), item.ad()->revenueType()) == types->end()) return false;
        // An ad of an allowed type still needs a zero price. For example, with tab UI on, home off
        // and no category, an article and an ad priced 0 pass, but an ad priced 1.99 does not.
        return item.ad()->product()->price() == 0.0f;
    }
};

// The row that shows one ad or article of the list.
std::shared_ptr<const VLTFeedViewType> itemRow(const VLTFeedItem& item) {
    if (item.isAd()) {
        auto row = std::make_shared<VLTFeedViewTypeAd>();
        row->ad = item.ad();
        return row;
    }
    auto row = std::make_shared<VLTFeedViewTypeArticle>();
    row->article = item.article();
    return row;
}

}  // namespace

VLTFeedItemList VLTFeedOffersViewModel::getFilteredItems(const VLTFeedItemList& items) const {
    const auto cfg = config();
    // The same three inputs build the filter in rows and appendViewTypesFromItems; the three must
    // stay in step.
    const OffersFilter filter{!cfg || !cfg->tabUiEnabled(), cfg && cfg->homeTabEnabled(), selectedTypes()};
    VLTFeedItemList kept;
    for (const auto& item : items)
        if (filter.passes(*item)) kept.push_back(item);
    return kept;
}

VLTFeedViewTypes VLTFeedOffersViewModel::rows(const VLTFeedItemList& items) const {
    VLTFeedViewTypes rows;
    const auto cfg = config();
    if (cfg && cfg->filterUiEnabled()) {
        auto row = std::make_shared<VLTFeedViewTypeCategory>();
        for (const auto& entry : categoryTypes_) row->categories.push_back(entry.first);
        rows.push_back(std::move(row));
    }
    const OffersFilter filter{!cfg || !cfg->tabUiEnabled(), cfg && cfg->homeTabEnabled(), selectedTypes()};
    // The extra slot is for the tail row.
    rows.reserve(rows.size() + items.size() + 1);
    std::size_t shown = 0;
    for (const auto& item : items) {
        if (!filter.passes(*item)) continue;
        ++shown;
        rows.push_back(itemRow(*item));
    }
    // The error row appears when no item passed, even if a category row was added. Otherwise a
    // load-more row appears while auto loading is on.
    appendTail(rows, shown);
    return rows;
}

void VLTFeedOffersViewModel::publishViewTypesFromItems(const VLTFeedItems& items) {
    auto built = rows(items ? *items : VLTFeedItemList());
    // Only ad and article rows are counted, not category or tail rows, because appends add to this
    // count.
    shownRows_ = 0;
    for (const auto& row : built)
        if (std::dynamic_pointer_cast<const VLTFeedViewTypeAd>(row) ||
            std::dynamic_pointer_cast<const VLTFeedViewTypeArticle>(row))
            ++shownRows_;
    publish(std::move(built));
}

bool VLTFeedOffersViewModel::appendViewTypesFromItems(const VLTFeedItemList& items, std::size_t from) {
    auto rows = currentViewTypes();
    // The tail goes and comes back after the new rows.
    if (!rows.empty() && (std::dynamic_pointer_cast<const VLTFeedViewTypeLoadMore>(rows.back()) ||
                          std::dynamic_pointer_cast<const VLTFeedViewTypeError>(rows.back())))
        rows.pop_back();
    const auto cfg = config();
    const OffersFilter filter{!cfg || !cfg->tabUiEnabled(), cfg && cfg->homeTabEnabled(), selectedTypes()};
    for (std::size_t i = from; i < items.size(); ++i) {
        const auto& item = items[i];
        if (!filter.passes(*item)) continue;
        ++shownRows_;
        rows.push_back(itemRow(*item));
    }
    appendTail(rows, shownRows_);
    publish(std::move(rows));
    // Always returning true means an appended page is never rebuilt as a full publication.
    return true;
}

void VLTFeedOffersViewModel::didSelectCategory(const std::optional<std::string>& category) {
    selectedCategory_ = category;
    const auto items = currentItems();
    publishViewTypesFromItems(items);
    // More is loaded at once when the new selection leaves nothing to show, rather than waiting
    // for a load-more row to be seen.
    if (getFilteredItems(*items).empty()) loadMoreItems();
}

platform::Signal<int> VLTFeedOffersViewModel::loadMoreSignal() {
    const auto cfg = config();
    const auto repo = repository();
    // With the tab UI off, everything is fetched.
    if (!cfg->tabUiEnabled()) return repo->fetchItems();
    const auto* types = selectedTypes();
    // With a home tab, this tab fetches ads only: the selected category's types, or
    // kVLTFeedRevenueTypeNonCps when none is selected.
    if (cfg->homeTabEnabled())
        return repo->fetchAdItems(types ? *types : std::vector<VLTRevenueType>{kVLTFeedRevenueTypeNonCps});
    // Without a home tab, only a selection narrows the fetch to ads.
    return types ? repo->fetchAdItems(*types) : repo->fetchItems();
}

}  // namespace velotra
