/*
 * Repository that forwards each app-info fetch for a unit straight to its data source, with no
 * caching or reshaping of its own.
 */
#include <velotra/core/Lib/Insight/Data/MivoInsightAppInfoRepositoryImpl.h>

#include <velotra/core/Lib/Insight/Data/MivoInsightAppInfoDataSource.h>

namespace velotra {

MivoInsightAppInfoRepositoryImpl::MivoInsightAppInfoRepositoryImpl(
    std::shared_ptr<MivoInsightAppInfoDataSource> dataSource)
    : dataSource_(std::move(dataSource)) {}

platform::Signal<std::shared_ptr<MivoInsightAppInfo>> MivoInsightAppInfoRepositoryImpl::fetchAppInfo(
    const std::string& unitId) {
    // Needs a non-null data source, which the constructor does not check.
    return dataSource_->getAppInfo(unitId);
}

}  // namespace velotra
