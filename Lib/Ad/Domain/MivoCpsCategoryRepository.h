#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

namespace velotra {

/// The shopping categories, whatever their source.
class VELOTRA_EXPORT MivoCpsCategoryRepository {
public:
    virtual ~MivoCpsCategoryRepository() = default;

    /// `fetchCpsCategories`
    virtual platform::Signal<Json> fetchCpsCategories() = 0;
};

}  // namespace velotra
