#pragma once

#include <velotra/core/Lib/Insight/Data/MivoInsightEventDataSource.h>

#include <memory>
#include <string>
#include <vector>

namespace velotra {

class MivoInsightAppInfoHolder;
class MivoInsightConfig;
class MivoInsightServiceApi;

/// The upload side of the events: sends a batch to the analytics event service
/// and takes the new type filter from an accepted upload's reply.
class MivoInsightEventRemoteDataSource : public MivoInsightEventDataSource {
public:
    /// initWithServiceApi:appInfoHolder:config:
    MivoInsightEventRemoteDataSource(std::shared_ptr<MivoInsightServiceApi> serviceApi,
                                     std::shared_ptr<MivoInsightAppInfoHolder> appInfoHolder,
                                     std::shared_ptr<MivoInsightConfig> config);

    /// Uploads the batch: "YES" when the service accepted it ("Success"), "NO"
    /// for any other result; fails on a transport or service failure.
    platform::Signal<std::string> saveEvents(const DTOs& events) override;

    /// Not supported: each fails with the error domain "Not supported feature".
    platform::Signal<DTOs> loadEvents() override;
    platform::Signal<std::string> saveEvent(const MivoInsightEventDTO& event) override;
    platform::Signal<std::string> deleteEvents(const DTOs& events) override;

    /// updateEventTypeFilter: replaces the held app info's type filter (nothing without app info).
    void updateEventTypeFilter(std::vector<std::string> filter);

private:
    std::shared_ptr<MivoInsightServiceApi> serviceApi_;
    std::shared_ptr<MivoInsightAppInfoHolder> appInfoHolder_;
    std::shared_ptr<MivoInsightConfig> config_;
};

}  // namespace velotra
