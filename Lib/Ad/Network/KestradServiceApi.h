#pragma once

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

namespace velotra {

/// The campaign API's shopping calls.
class KestradServiceApi {
public:
    virtual ~KestradServiceApi() = default;

    /// `getCpsCategories`: the parsed reply of "shopping/categories/" (the
    /// list of category names), unchecked; fails with a platform error.
    virtual platform::Signal<Json> getCpsCategories() = 0;
};

}  // namespace velotra
