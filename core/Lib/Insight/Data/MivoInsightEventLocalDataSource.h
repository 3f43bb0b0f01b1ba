#pragma once

#include <velotra/core/Lib/Insight/Data/MivoInsightEventDataSource.h>

#include <memory>

namespace velotra {

class MivoInsightEventDao;

/// The local event store: the load window (the last day, at most 999 events,
/// newest first) and the purge of events a day old or older after every save.
class MivoInsightEventLocalDataSource : public MivoInsightEventDataSource {
public:
    /// The window and the expiry age, in seconds.
    static constexpr double kWindowSeconds = 86400.0;
    /// The most events one load gives.
    static constexpr std::int32_t kLoadLimit = 999;

    /// initWithDao:
    explicit MivoInsightEventLocalDataSource(std::shared_ptr<MivoInsightEventDao> dao);

    platform::Signal<DTOs> loadEvents() override;
    /// Inserts the event, then purges expired events; answers the insert's outcome.
    platform::Signal<std::string> saveEvent(const MivoInsightEventDTO& event) override;
    platform::Signal<std::string> saveEvents(const DTOs& events) override;
    platform::Signal<std::string> deleteEvents(const DTOs& events) override;
    platform::Signal<std::int32_t> countEvents(std::int32_t atMost) override;
    /// The load window's events that no other connection to the file has
    /// claimed, claimed for this one (see MivoInsightEventDao::claimEventsFromDate).
    platform::Signal<DTOs> claimEvents() override;
    platform::Signal<std::string> releaseEvents(const DTOs& events) override;

    /// Deletes events a day old or older; a failure is logged.
    void clearExpiredEvents();

private:
    std::shared_ptr<MivoInsightEventDao> dao_;
};

}  // namespace velotra
