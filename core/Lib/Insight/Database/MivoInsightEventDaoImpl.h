#pragma once

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDao.h>

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace velotra {

class MivoInsightEventDatabase;
class MivoInsightRawDatabase;

/// The data-access object on an event database's connection. Every value is
/// bound (dates, limits, row ids), never formatted into the statement text.
///
/// The statements of the save path (insert, purge, window select, count) are
/// prepared once and kept for the connection's life, used under the
/// connection's mutex and reset after each use. The number of stored rows is
/// kept in memory: counted once, then moved by this object's own inserts and
/// deletes. It is counted again when a statement that is not this object's
/// changed rows on the connection (seen by the connection's change counter),
/// and after every window load, so rows another connection wrote are taken
/// in at the next sync at the latest.
///
/// The purge by age (deleteEventsUntil) runs its statement only when a row
/// may be that old: the oldest stored created_at is kept in memory on the
/// same rule as the count (read with MIN once the purge ran or the rows were
/// taken in anew, lowered by this object's inserts), so a save among rows of
/// the last day writes no second transaction. Rows another connection wrote
/// meanwhile are taken in at the next sync at the latest, and that
/// connection's own saves purge them.
///
/// Rows about to be uploaded are claimed in a table beside the events
/// ("<table>_claims": row id, claimant, time), so that connections of several
/// processes on one file upload disjoint batches. Each object is its own
/// claimant (a random 64-bit number drawn when it is made).
class MivoInsightEventDaoImpl : public MivoInsightEventDao {
public:
    /// initWithDatabase: keeps the database's connection (none after a failed
    /// open: every operation then fails with `openError`).
    explicit MivoInsightEventDaoImpl(const MivoInsightEventDatabase& database,
                                     std::string openError = "The event database is not open.");
    ~MivoInsightEventDaoImpl() override;
    MivoInsightEventDaoImpl(const MivoInsightEventDaoImpl&) = delete;
    MivoInsightEventDaoImpl& operator=(const MivoInsightEventDaoImpl&) = delete;

    platform::Signal<Entities> getEventsToDate(double date, std::int32_t limit) override;
    platform::Signal<Entities> getEventsFromDate(double date, std::int32_t limit) override;
    platform::Signal<std::string> insertEvent(const MivoInsightEventEntity& entity) override;
    platform::Signal<std::string> insertEvents(const Entities& entities) override;
    platform::Signal<std::string> deleteEvents(const Entities& entities) override;
    platform::Signal<std::string> deleteEventsUntil(double date) override;
    platform::Signal<std::int32_t> countEvents(std::int32_t atMost) override;
    platform::Signal<Entities> claimEventsFromDate(double date, std::int32_t limit, double now) override;
    platform::Signal<std::string> releaseEvents(const Entities& entities) override;

    /// The table of the claims on the rows of `eventTable`.
    static std::string claimTableName(const std::string& eventTable) { return eventTable + "_claims"; }
    /// The statement that creates the claims table of `eventTable` when it is missing.
    static std::string createClaimTableSql(const std::string& eventTable);

    /// The connection handle, null when the open failed.
    sqlite3* getDatabase() const;

private:
    platform::Signal<Entities> select(sqlite3_stmt* stmt, double date, std::int32_t limit);
    // Appends the rows a window statement reads; false when it fails.
    bool readRows(sqlite3_stmt* stmt, double date, std::int32_t limit, Entities& rows);
    sqlite3_stmt* statement(sqlite3_stmt*& slot, const std::string& sql);
    bool countKnownLocked() const;
    void countedLocked(std::int64_t delta, bool wasKnown);
    bool oldestKnownLocked() const;
    // Reads the oldest created_at anew; false when it cannot be read.
    bool readOldestLocked();

    std::shared_ptr<MivoInsightRawDatabase> raw_;
    std::string table_;
    std::string openError_;

    // Kept statements, prepared on first use (guarded by the connection's mutex).
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* purge_ = nullptr;
    sqlite3_stmt* selectFrom_ = nullptr;
    sqlite3_stmt* selectTo_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
    sqlite3_stmt* deleteIds_ = nullptr;
    sqlite3_stmt* claimSweep_ = nullptr;
    sqlite3_stmt* claimSelect_ = nullptr;
    sqlite3_stmt* claimInsert_ = nullptr;
    sqlite3_stmt* claimHeld_ = nullptr;
    sqlite3_stmt* release_ = nullptr;
    sqlite3_stmt* oldestSelect_ = nullptr;
    // Names this connection's claims in the claims table.
    std::int64_t claimant_;
    // Stored rows as this object knows them, and the connection's change
    // counter when it last knew them (guarded by the connection's mutex).
    std::int64_t stored_ = 0;
    std::int64_t storedAtChanges_ = -1;  // -1: not known
    // No stored row is older than this (+infinity: none stored), and the
    // change counter when that held (-1: not known).
    double oldest_ = 0;
    std::int64_t oldestAtChanges_ = -1;
};

}  // namespace velotra
