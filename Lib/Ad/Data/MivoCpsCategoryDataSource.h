#pragma once

#include "core/Utils/VLTJson.h"
#include "platform/Foundation/OneShotSignal.h"

namespace velotra {

/// Where the shopping categories come from.
class MivoCpsCategoryDataSource {
public:
    virtual ~MivoCpsCategoryDataSource() = default;

    /// `loadCpsCategories`
    virtual platform::Signal<Json> loadCpsCategories() = 0;
};

}  // namespace velotra
