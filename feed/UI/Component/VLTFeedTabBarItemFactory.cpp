/*
 * Picks each tab's name from the optional list by the list's length, falling back to the localized
 * string. It pairs that name with the tab type's fixed icon.
 */
#include <velotra/feed/UI/Component/VLTFeedTabBarItemFactory.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/feed/ViewModel/VLTFeedViewType.h>

namespace velotra {

std::shared_ptr<VLTFeedTabBarItemFactory> VLTFeedTabBarItemFactory::factoryWithTabNames(
    std::optional<std::vector<std::string>> tabNames) {
    return std::make_shared<VLTFeedTabBarItemFactory>(std::move(tabNames));
}

VLTFeedTabBarItemFactory::VLTFeedTabBarItemFactory(std::optional<std::vector<std::string>> tabNames)
    : tabNames_(std::move(tabNames)) {}

std::string VLTFeedTabBarItemFactory::homeTabName() const {
    if (tabNames_ && tabNames_->size() == 3) return (*tabNames_)[0];
    return MivoResource::localizedString("mv_feed_tab_home");
}

std::string VLTFeedTabBarItemFactory::offerTabName() const {
    // Offers takes the second-to-last entry: index 1 of a three-name list, or index 0 of a
    // two-name list.
    if (tabNames_ && (tabNames_->size() == 2 || tabNames_->size() == 3)) return (*tabNames_)[tabNames_->size() - 2];
    return MivoResource::localizedString("mv_feed_tab_offer");
}

std::string VLTFeedTabBarItemFactory::shoppingTabName() const {
    // With two or three names, shopping takes the last entry: index 2 of three, or index 1 of two.
    // A list of one name or of four or more falls back to the localized string.
    if (tabNames_ && (tabNames_->size() == 2 || tabNames_->size() == 3)) return (*tabNames_)[tabNames_->size() - 1];
    return MivoResource::localizedString("mv_feed_tab_shopping");
}

std::shared_ptr<VLTTabBarItem> VLTFeedTabBarItemFactory::createForTabType(std::int32_t tabType) const {
    switch (tabType) {
        case VLTFeedTabTypeHome:
            return VLTTabBarItem::tabBarItemWithTitle(homeTabName(),
                                                      MivoResource::imageWithName("mv_feed_tab_home_normal"));
        // Single list, offers and offers-with-home all share the offers name and icon, so they
        // look the same in the bar.
        case VLTFeedTabTypeSingleList:
        case VLTFeedTabTypeOffers:
        case VLTFeedTabTypeOffersWithHome:
            return VLTTabBarItem::tabBarItemWithTitle(offerTabName(),
                                                      MivoResource::imageWithName("mv_feed_tab_offers_normal"));
        case VLTFeedTabTypeShopping:
            return VLTTabBarItem::tabBarItemWithTitle(shoppingTabName(),
                                                      MivoResource::imageWithName("mv_feed_tab_shopping_normal"));
        default:
            return nullptr;
    }
}

}  // namespace velotra
