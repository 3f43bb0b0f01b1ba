#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Utils/VLTJson.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

namespace velotra {

/// The shopping categories, whatever their source.
class VELOTRA_EXPORT MivoCpsCategoryRepository {
public:
    virtual ~MivoCpsCategoryRepository() = default;

    /// `fetchCpsCategories`: the category names as the source gives them (a
    /// JSON array of texts), or its failure.
    virtual platform::Signal<Json> fetchCpsCategories() = 0;
};

}  // namespace velotra
