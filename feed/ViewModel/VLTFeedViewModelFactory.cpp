/*
 * Maps a tab type to a new view model: the single-list and both offers kinds share one offers
 * model, shopping gets its categories use case, home gets its own model, and any other value gives
 * null.
 */
#include <velotra/feed/ViewModel/VLTFeedViewModelFactory.h>

#include <velotra/feed/ViewModel/VLTFeedHomeViewModel.h>
#include <velotra/feed/ViewModel/VLTFeedOffersViewModel.h>
#include <velotra/feed/ViewModel/VLTFeedShoppingViewModel.h>

namespace velotra {

std::shared_ptr<VLTFeedViewModelProtocol> VLTFeedViewModelFactory::createForTabType(std::int64_t tabType,
                                                                            const CategoriesUseCaseMaker& categories) {
    switch (tabType) {
        case VLTFeedTabTypeSingleList:
        case VLTFeedTabTypeOffers:
        case VLTFeedTabTypeOffersWithHome:
            return std::make_shared<VLTFeedOffersViewModel>();
        case VLTFeedTabTypeShopping:
            // An empty maker is never called, because calling an empty std::function throws; the
            // shopping model gets a null use case instead.
            return std::make_shared<VLTFeedShoppingViewModel>(categories ? categories() : nullptr);
        case VLTFeedTabTypeHome:
            return std::make_shared<VLTFeedHomeViewModel>();
        default:
            return nullptr;
    }
}

}  // namespace velotra
