/*
 * Use case over a repository: execute returns the repository's fetch signal as it is, or an
 * immediate failure in this class's domain, code 0, when there is no repository.
 */
#include <velotra/Lib/Ad/Domain/MivoGetCpsCategoriesUseCase.h>

namespace velotra {

MivoGetCpsCategoriesUseCase::MivoGetCpsCategoriesUseCase(std::shared_ptr<MivoCpsCategoryRepository> repository)
    : repository_(std::move(repository)) {}

platform::Signal<Json> MivoGetCpsCategoriesUseCase::execute() {
    if (!repository_) {
        return platform::Signal<Json>::failure(platform::Error("MivoGetCpsCategoriesUseCase", 0, "no repository"));
    }
    return repository_->fetchCpsCategories();
}

}  // namespace velotra
