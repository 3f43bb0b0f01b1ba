#pragma once

#include <velotra/Lib/Ad/Domain/MivoGetCpsCategoriesUseCase.h>
#include <velotra/feed/ViewModel/VLTFeedTabViewModel.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The shopping tab: an optional category row, a carousel of the spotlighted
/// ads of the chosen category, then one shopping row per priced ad.
///
/// With the filter UI on, the category names are asked for until an answer
/// arrives (one request at a time); the rows wait for that answer, which
/// publishes from the repository's list as it is then. Only a JSON array is
/// an answer: its text entries are the categories. Anything else, or a
/// failure, publishes the rows without a category row, and the next
/// publication asks again.
class VLTFeedShoppingViewModel : public VLTFeedTabViewModel {
public:
    /// On the given use case (the feed provider's getCpsCategoriesUseCase in
    /// the kit); without one, no category row is ever shown.
    explicit VLTFeedShoppingViewModel(std::shared_ptr<MivoGetCpsCategoriesUseCase> getCpsCategoriesUseCase);

    const std::optional<std::vector<std::string>>& categories() const { return categories_; }
    const std::optional<std::string>& selectedCategory() const { return selectedCategory_; }

    /// Stores the choice, republishes from the current list and, when the
    /// category has no shopping row, loads more at once.
    void didSelectCategory(const std::optional<std::string>& category) override;

    /// `publishViewTypesFromItems:categories:` - the rows of a list.
    VLTFeedViewTypes rows(const VLTFeedItemList& items, const std::optional<std::vector<std::string>>& categories) const;

protected:
    void publishViewTypesFromItems(const VLTFeedItems& items) override;
    platform::Signal<int> loadMoreSignal() override;
    std::optional<std::string> loadSelection() const override { return selectedCategory_; }

private:
    void requestCategories();
    /// Whether `items` hold an ad of the selected category (any ad without one).
    bool hasAdsInCategory(const VLTFeedItemList& items) const;

    std::shared_ptr<MivoGetCpsCategoriesUseCase> getCpsCategoriesUseCase_;
    std::optional<std::vector<std::string>> categories_;
    std::optional<std::string> selectedCategory_;
    bool requestingCategories_ = false;
};

}  // namespace velotra
