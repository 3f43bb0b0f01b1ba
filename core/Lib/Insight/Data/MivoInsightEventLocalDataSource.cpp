/*
 * Keeps events in the local database through the DAO, turning DTOs into entities on the way in and
 * back on the way out. Loads and claims see only the one-day window, newest first, capped at
 * kLoadLimit. Each successful insert is followed by a purge of rows a day old or older. Counting
 * trusts that purge instead of filtering by date.
 */
#include <velotra/core/Lib/Insight/Data/MivoInsightEventLocalDataSource.h>

#include <velotra/core/Lib/Insight/Data/MivoInsightEventMapper.h>
#include <velotra/core/Lib/Insight/Database/MivoInsightEventDao.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Services/Services.h>

#include <algorithm>

namespace velotra {
namespace {

double now() {
    return platform::Services::clock()->secondsSince1970();
}

// Deletes every row created at or before now minus a day, so a row exactly 86400 seconds old goes.
// Success is ignored and failure is only logged, so a caller never sees the purge's outcome.
void purge(const std::shared_ptr<MivoInsightEventDao>& dao) {
    dao->deleteEventsUntil(now() - MivoInsightEventLocalDataSource::kWindowSeconds)
        .subscribe({}, [](const platform::Error& error) { VLTLogAlways(error.domain); });
}

std::vector<MivoInsightEventEntity> toEntities(const MivoInsightEventDataSource::DTOs& events) {
    std::vector<MivoInsightEventEntity> entities;
    entities.reserve(events.size());
    for (const auto& e : events) entities.push_back(MivoInsightEventMapper::transformDtoToEntity(e));
    return entities;
}

MivoInsightEventDataSource::DTOs toDtos(const std::vector<MivoInsightEventEntity>& entities) {
    MivoInsightEventDataSource::DTOs events;
    events.reserve(entities.size());
    for (const auto& e : entities) events.push_back(MivoInsightEventMapper::transformEntityToDto(e));
    return events;
}

}  // namespace

MivoInsightEventLocalDataSource::MivoInsightEventLocalDataSource(std::shared_ptr<MivoInsightEventDao> dao)
    : dao_(std::move(dao)) {}

platform::Signal<MivoInsightEventDataSource::DTOs> MivoInsightEventLocalDataSource::loadEvents() {
    // The window starts a day before now, and at most 999 rows come back, newest first.
    return dao_->getEventsFromDate(now() - kWindowSeconds, kLoadLimit).map(toDtos);
}

platform::Signal<MivoInsightEventDataSource::DTOs> MivoInsightEventLocalDataSource::claimEvents() {
    const double time = now();
    // One clock reading serves both as the window's start and as the claim's time, so the two
    // cannot drift apart between calls.
    return dao_->claimEventsFromDate(time - kWindowSeconds, kLoadLimit, time).map(toDtos);
}

platform::Signal<std::string> MivoInsightEventLocalDataSource::releaseEvents(const DTOs& events) {
    return dao_->releaseEvents(toEntities(events));
}

platform::Signal<std::string> MivoInsightEventLocalDataSource::saveEvent(const MivoInsightEventDTO& event) {
    auto inserted = dao_->insertEvent(MivoInsightEventMapper::transformDtoToEntity(event));
    auto dao = dao_;
    // The purge runs only after the insert succeeds, and the caller gets the insert's own signal,
    // so a failed purge leaves the answer "YES". The DAO is captured as a shared pointer so the
    // purge can still run if this source is gone.
    inserted.subscribe([dao](const std::string&) { purge(dao); });
    return inserted;
}

platform::Signal<std::string> MivoInsightEventLocalDataSource::saveEvents(const DTOs& events) {
    auto inserted = dao_->insertEvents(toEntities(events));
    auto dao = dao_;
    inserted.subscribe([dao](const std::string&) { purge(dao); });
    return inserted;
}

platform::Signal<std::string> MivoInsightEventLocalDataSource::deleteEvents(const DTOs& events) {
    return dao_->deleteEvents(toEntities(events));
}

platform::Signal<std::int32_t> MivoInsightEventLocalDataSource::countEvents(std::int32_t atMost) {
    // Every save purges what left the window, so the stored rows are the window.
    return dao_->countEvents(std::min(atMost, kLoadLimit));
}

void MivoInsightEventLocalDataSource::clearExpiredEvents() {
    purge(dao_);
}

}  // namespace velotra
