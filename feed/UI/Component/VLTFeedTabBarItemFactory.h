#pragma once

#include <velotra/feed/UI/Component/VLTTabBarItem.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// Makes the tab bar item of each feed tab type, with its name and icon.
///
/// Names: with three entries the list names home, offers and shopping; with
/// two, offers and shopping; any other length (or none) leaves every tab its
/// localized name. The rule reads the list's length, not the tabs present.
class VLTFeedTabBarItemFactory {
public:
    static std::shared_ptr<VLTFeedTabBarItemFactory> factoryWithTabNames(
        std::optional<std::vector<std::string>> tabNames);
    /// `initWithTabNames:`
    explicit VLTFeedTabBarItemFactory(std::optional<std::vector<std::string>> tabNames);

    /// `createForTabType:` - home (0), offers (1, 2, 3) or shopping (4); any
    /// other value gives null.
    std::shared_ptr<VLTTabBarItem> createForTabType(std::int32_t tabType) const;

    const std::optional<std::vector<std::string>>& tabNames() const { return tabNames_; }
    std::string homeTabName() const;
    std::string offerTabName() const;
    std::string shoppingTabName() const;

private:
    std::optional<std::vector<std::string>> tabNames_;
};

}  // namespace velotra
