#pragma once

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

namespace velotra {

/// Where the shopping categories come from.
class MivoCpsCategoryDataSource {
public:
    virtual ~MivoCpsCategoryDataSource() = default;

    virtual platform::Signal<Json> loadCpsCategories() = 0;
};

}  // namespace velotra
