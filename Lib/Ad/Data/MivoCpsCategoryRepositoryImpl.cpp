/*
 * Repository over one data source: fetching returns the signal loadCpsCategories gives, unchanged,
 * or an immediate failure in this class's domain, code 0, when the data source is null.
 */
#include <velotra/Lib/Ad/Data/MivoCpsCategoryRepositoryImpl.h>

namespace velotra {

MivoCpsCategoryRepositoryImpl::MivoCpsCategoryRepositoryImpl(std::shared_ptr<MivoCpsCategoryDataSource> dataSource)
    : dataSource_(std::move(dataSource)) {}

platform::Signal<Json> MivoCpsCategoryRepositoryImpl::fetchCpsCategories() {
    if (!dataSource_) {
        return platform::Signal<Json>::failure(platform::Error("MivoCpsCategoryRepositoryImpl", 0, "no data source"));
    }
    return dataSource_->loadCpsCategories();
}

}  // namespace velotra
