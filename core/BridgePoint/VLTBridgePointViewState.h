#pragma once

#include <velotra/platform/UI/Image.h>

#include <memory>
#include <string>
#include <vector>

namespace velotra {

/// One state of the points dialog, as its view model publishes it. A value:
/// every published state is a copy.
struct VLTBridgePointViewState {
    bool isLoaded = false;
    std::string titleText;
    std::string descriptionText;
    std::shared_ptr<platform::Image> contentImage;
    std::shared_ptr<platform::Image> rewardIcon;
    std::shared_ptr<platform::Image> highlightedRewardIcon;
    std::shared_ptr<platform::Image> appCurrencyIcon;
    /// One image per grid slot, in order.
    std::vector<std::shared_ptr<platform::Image>> rewardIcons;
};

}  // namespace velotra
