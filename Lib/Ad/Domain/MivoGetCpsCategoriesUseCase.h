#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/Lib/Ad/Domain/MivoCpsCategoryRepository.h>

#include <memory>

namespace velotra {

/// What the feed's shopping tab runs to get its category names.
class VELOTRA_EXPORT MivoGetCpsCategoriesUseCase {
public:
    MivoGetCpsCategoriesUseCase() = delete;
    /// `initWithRepository:`
    explicit MivoGetCpsCategoriesUseCase(std::shared_ptr<MivoCpsCategoryRepository> repository);

    /// `execute`: the repository's fetchCpsCategories; each call asks anew.
    platform::Signal<Json> execute();

    const std::shared_ptr<MivoCpsCategoryRepository>& repository() const { return repository_; }

private:
    std::shared_ptr<MivoCpsCategoryRepository> repository_;
};

}  // namespace velotra
