#pragma once

#include <velotra/Lib/Ad/Data/MivoCpsCategoryDataSource.h>
#include <velotra/Lib/Ad/Domain/MivoCpsCategoryRepository.h>

#include <memory>

namespace velotra {

/// The shopping categories from one data source; nothing is cached.
class MivoCpsCategoryRepositoryImpl : public MivoCpsCategoryRepository {
public:
    MivoCpsCategoryRepositoryImpl() = delete;
    /// `initWithDataSource:`
    explicit MivoCpsCategoryRepositoryImpl(std::shared_ptr<MivoCpsCategoryDataSource> dataSource);

    /// `fetchCpsCategories`: the data source's loadCpsCategories.
    platform::Signal<Json> fetchCpsCategories() override;

    const std::shared_ptr<MivoCpsCategoryDataSource>& dataSource() const { return dataSource_; }

private:
    std::shared_ptr<MivoCpsCategoryDataSource> dataSource_;
};

}  // namespace velotra
