#pragma once

#include <VelotraExport.h>

#include "core/Utils/VLTJson.h"
#include "platform/Foundation/OneShotSignal.h"

namespace velotra {

/// The shopping categories, whatever their source.
class VELOTRA_EXPORT MivoCpsCategoryRepository {
public:
    virtual ~MivoCpsCategoryRepository() = default;

    /// `fetchCpsCategories`
    virtual platform::Signal<Json> fetchCpsCategories() = 0;
};

}  // namespace velotra
