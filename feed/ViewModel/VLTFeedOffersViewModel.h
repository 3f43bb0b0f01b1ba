#pragma once

#include <velotra/feed/ViewModel/VLTFeedTabViewModel.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velotra {

/// The offers tab (also the single list when the tab UI is off): an optional
/// category row, then one row per item that passes the tab's filter.
class VLTFeedOffersViewModel : public VLTFeedTabViewModel {
public:
    /// Category names (localized) and their revenue types, in the row's order.
    using CategoryTypes = std::vector<std::pair<std::string, std::vector<VLTRevenueType>>>;

    VLTFeedOffersViewModel();

    const CategoryTypes& categoryTypes() const { return categoryTypes_; }
    const std::optional<std::string>& selectedCategory() const { return selectedCategory_; }

    /// Stores the choice, republishes from the current list and, when nothing
    /// of the list passes the filter, loads more at once.
    void didSelectCategory(const std::optional<std::string>& category) override;

    /// `getFilteredItems:` - the items this tab shows, in order.
    VLTFeedItemList getFilteredItems(const VLTFeedItemList& items) const;
    /// The rows of a list.
    VLTFeedViewTypes rows(const VLTFeedItemList& items) const;

protected:
    void publishViewTypesFromItems(const VLTFeedItems& items) override;
    /// The rows of the appended items go before the tail.
    bool appendViewTypesFromItems(const VLTFeedItemList& items, std::size_t from) override;
    platform::Signal<int> loadMoreSignal() override;
    std::optional<std::string> loadSelection() const override { return selectedCategory_; }

private:
    /// The revenue types of the selected category; null when none is selected.
    const std::vector<VLTRevenueType>* selectedTypes() const;

    CategoryTypes categoryTypes_;
    std::optional<std::string> selectedCategory_;
    // The item rows the current rows show.
    std::size_t shownRows_ = 0;
    std::vector<VLTRevenueType> unknownCategory_;
};

}  // namespace velotra
