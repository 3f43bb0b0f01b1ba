#include "feed/ViewModel/VLTFeedViewModelFactory.h"

#include "feed/ViewModel/VLTFeedHomeViewModel.h"
#include "feed/ViewModel/VLTFeedOffersViewModel.h"
#include "feed/ViewModel/VLTFeedShoppingViewModel.h"

namespace velotra {

std::shared_ptr<VLTFeedViewModelProtocol> VLTFeedViewModelFactory::createForTabType(std::int64_t tabType) {
    switch (tabType) {
        case VLTFeedTabTypeSingleList:
        case VLTFeedTabTypeOffers:
        case VLTFeedTabTypeOffersWithHome:
            return std::make_shared<VLTFeedOffersViewModel>();
        case VLTFeedTabTypeShopping:
            return std::make_shared<VLTFeedShoppingViewModel>();
        case VLTFeedTabTypeHome:
            return std::make_shared<VLTFeedHomeViewModel>();
        default:
            return nullptr;
    }
}

}  // namespace velotra
