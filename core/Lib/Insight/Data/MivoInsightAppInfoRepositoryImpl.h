/*
 * Declares the repository that serves app-info fetches from one injected data source. It
 * forward-declares that source type so its header stays out of this one.
 */
#pragma once

#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfoRepository.h>

#include <memory>

namespace velotra {

class MivoInsightAppInfoDataSource;

class MivoInsightAppInfoRepositoryImpl : public MivoInsightAppInfoRepository {
public:
    /// initWithDataSource:
    explicit MivoInsightAppInfoRepositoryImpl(std::shared_ptr<MivoInsightAppInfoDataSource> dataSource);
    platform::Signal<std::shared_ptr<MivoInsightAppInfo>> fetchAppInfo(const std::string& unitId) override;

private:
    std::shared_ptr<MivoInsightAppInfoDataSource> dataSource_;
};

}  // namespace velotra
