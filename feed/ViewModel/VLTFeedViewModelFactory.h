#pragma once

#include <velotra/feed/ViewModel/VLTFeedViewModelProtocol.h>

#include <cstdint>
#include <memory>

namespace velotra {

/// Makes the view model of a tab.
class VLTFeedViewModelFactory {
public:
    /// `createForTabType:` - 1, 2 and 3: offers; 4: shopping; 0: home; any
    /// other value: null.
    static std::shared_ptr<VLTFeedViewModelProtocol> createForTabType(std::int64_t tabType);
};

}  // namespace velotra
