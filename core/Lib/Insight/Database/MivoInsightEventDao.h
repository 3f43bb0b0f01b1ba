#pragma once

#include <velotra/core/Lib/Insight/Database/MivoInsightEventEntity.h>
#include <velotra/platform/Foundation/OneShotSignal.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velotra {

/// The statements of the event store. Each operation runs at once, on the
/// calling thread, and returns a settled signal: a value followed by completion,
/// or a failure whose error domain is the database's message (code 0).
class MivoInsightEventDao {
public:
    using Entities = std::vector<MivoInsightEventEntity>;

    virtual ~MivoInsightEventDao() = default;

    /// getEventsToDate:limit: rows with created_at < date, highest id first.
    virtual platform::Signal<Entities> getEventsToDate(double date, std::int32_t limit) = 0;
    /// getEventsFromDate:limit: rows with created_at > date, highest id first.
    virtual platform::Signal<Entities> getEventsFromDate(double date, std::int32_t limit) = 0;
    /// insertEvent: "YES" once stored.
    virtual platform::Signal<std::string> insertEvent(const MivoInsightEventEntity& entity) = 0;
    /// insertEvents: "YES" once every row is stored; stops at the first failure.
    virtual platform::Signal<std::string> insertEvents(const Entities& entities) = 0;
    /// deleteEvents: deletes the rows with these identifiers; "YES".
    virtual platform::Signal<std::string> deleteEvents(const Entities& entities) = 0;
    /// deleteEventsUntil: deletes rows with created_at <= date; "YES".
    virtual platform::Signal<std::string> deleteEventsUntil(double date) = 0;
    /// How many rows the table holds, counting no further than `atMost`.
    virtual platform::Signal<std::int32_t> countEvents(std::int32_t atMost) = 0;

    /// Seconds after which a claim no longer holds its rows (its holder is
    /// taken to have died before it could delete or release them).
    static constexpr double kClaimLifetimeSeconds = 600;

    /// Claims for this connection, in one write transaction, the rows with
    /// created_at > date that no live claim of any connection holds (highest id
    /// first, at most `limit`), and answers them. Several connections (and
    /// processes) on one file therefore never answer the same row while its
    /// claim lives. A claim lives until its holder releases it, the row is
    /// deleted, or `now` is kClaimLifetimeSeconds past the claim's time. Fails
    /// when the window holds rows and every one of them is claimed elsewhere.
    virtual platform::Signal<Entities> claimEventsFromDate(double date, std::int32_t limit, double now) = 0;
    /// Gives up this connection's claims on these rows; "YES".
    virtual platform::Signal<std::string> releaseEvents(const Entities& entities) = 0;
};

}  // namespace velotra
