#pragma once

#include <VelotraExport.h>

#include "core/Lib/Insight/Database/MivoInsightEventDao.h"

#include <memory>
#include <string>

struct sqlite3;

namespace velotra {

class MivoInsightEventDatabase;
class MivoInsightRawDatabase;

/// The data-access object on an event database's connection. Every value is
/// bound (dates, limits, row ids), never formatted into the statement text.
class VELOTRA_EXPORT MivoInsightEventDaoImpl : public MivoInsightEventDao {
public:
    /// initWithDatabase: keeps the database's connection (none after a failed
    /// open: every operation then fails with `openError`).
    explicit MivoInsightEventDaoImpl(const MivoInsightEventDatabase& database,
                                     std::string openError = "The event database is not open.");

    platform::Signal<Entities> getEventsToDate(double date, std::int32_t limit) override;
    platform::Signal<Entities> getEventsFromDate(double date, std::int32_t limit) override;
    platform::Signal<std::string> insertEvent(const MivoInsightEventEntity& entity) override;
    platform::Signal<std::string> insertEvents(const Entities& entities) override;
    platform::Signal<std::string> deleteEvents(const Entities& entities) override;
    platform::Signal<std::string> deleteEventsUntil(double date) override;
    platform::Signal<std::int32_t> countEventsFromDate(double date, std::int32_t atMost) override;

    /// The connection handle, null when the open failed.
    sqlite3* getDatabase() const;

private:
    platform::Signal<Entities> select(const char* comparison, double date, std::int32_t limit);

    std::shared_ptr<MivoInsightRawDatabase> raw_;
    std::string table_;
    std::string openError_;
};

}  // namespace velotra
