#pragma once

#include <velotra/feed/ViewModel/VLTFeedViewModelProtocol.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace velotra {

class MivoGetCpsCategoriesUseCase;

/// Makes the view model of a tab.
class VLTFeedViewModelFactory {
public:
    /// Makes the shopping tab's categories use case.
    using CategoriesUseCaseMaker = std::function<std::shared_ptr<MivoGetCpsCategoriesUseCase>()>;

    /// `createForTabType:` - 1, 2 and 3: offers; 4: shopping (on `categories`'
    /// use case; without it, no category row); 0: home; any other value: null.
    static std::shared_ptr<VLTFeedViewModelProtocol> createForTabType(std::int64_t tabType,
                                                                      const CategoriesUseCaseMaker& categories = {});
};

}  // namespace velotra
