/*
 * Builds the analytics chain: the constructor makes the facade on top of the save use case, and
 * the first call to saveEventUseCase builds the database, the local and remote data sources, the
 * app-info holder and the repository, then caches the use case under a lock. Later calls return
 * the cached object; getAppInfoUseCase, in contrast, makes a new chain on every call.
 */
#include <velotra/core/Lib/Insight/MivoInsightProvider.h>

#include <velotra/core/Lib/Insight/Data/MivoInsightAppInfoRemoteDataSource.h>
#include <velotra/core/Lib/Insight/Data/MivoInsightAppInfoRepositoryImpl.h>
#include <velotra/core/Lib/Insight/Data/MivoInsightEventLocalDataSource.h>
#include <velotra/core/Lib/Insight/Data/MivoInsightEventRemoteDataSource.h>
#include <velotra/core/Lib/Insight/Data/MivoInsightEventRepositoryImpl.h>
#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfoHolder.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightGetAppInfoUseCase.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightSaveEventUseCase.h>
#include <velotra/core/Lib/Insight/MivoInsight.h>
#include <velotra/core/Lib/Insight/MivoInsightConfig.h>
#include <velotra/core/Utils/VLTLog.h>

namespace velotra {

MivoInsightProvider::MivoInsightProvider(std::shared_ptr<MivoInsightConfig> config,
                                         std::shared_ptr<MivoInsightServiceApi> insightServiceApi,
                                         std::shared_ptr<QuorelleServiceApi> quorelleServiceApi)
    : config_(std::move(config)),
      insightServiceApi_(std::move(insightServiceApi)),
      quorelleServiceApi_(std::move(quorelleServiceApi)) {
    if (!config_) VLTLogAlways("MivoInsightProvider: no configuration; events are dropped");
    // Without a configuration saveEventUseCase returns null, and the facade then drops each event
    // with a log line.
    insight_ = MivoInsight::insight(config_, saveEventUseCase());
}

std::shared_ptr<MivoInsightSaveEventUseCase> MivoInsightProvider::saveEventUseCase() {
    std::lock_guard lock(mutex_);
    // The lock is held through the whole build, so two concurrent first calls cannot make two
    // databases or send two init requests.
    if (saveEventUseCase_ || !config_) return saveEventUseCase_;
    auto database = std::make_shared<MivoInsightEventDatabaseImpl>(config_->databaseName());
    auto local = std::make_shared<MivoInsightEventLocalDataSource>(database->dao());
    // The holder starts the app-info request as soon as it is made; the remote data source and the
    // repository share this one holder.
    auto holder = std::make_shared<MivoInsightAppInfoHolder>(getAppInfoUseCase(), config_->unitId());
    auto remote = std::make_shared<MivoInsightEventRemoteDataSource>(insightServiceApi_, holder, config_);
    auto repository = std::make_shared<MivoInsightEventRepositoryImpl>(local, remote, holder);
    saveEventUseCase_ = std::make_shared<MivoInsightSaveEventUseCase>(repository);
    return saveEventUseCase_;
}

std::shared_ptr<MivoInsightGetAppInfoUseCase> MivoInsightProvider::getAppInfoUseCase() {
    auto dataSource = std::make_shared<MivoInsightAppInfoRemoteDataSource>(quorelleServiceApi_);
    auto repository = std::make_shared<MivoInsightAppInfoRepositoryImpl>(dataSource);
    return std::make_shared<MivoInsightGetAppInfoUseCase>(repository);
}

}  // namespace velotra
