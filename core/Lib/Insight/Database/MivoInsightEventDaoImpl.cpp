/*
 * Runs the event store's statements on one SQLite connection, each under the connection's mutex
 * and on the calling thread, and returns each outcome as a settled signal. Statements are prepared
 * lazily into kept slots, reset and unbound after each use by KeptUse, and finalized by the
 * destructor. A row count and the oldest created_at are cached, and each is trusted only while the
 * connection's total-change counter still equals the value stamped with it. Claims live in a side
 * table keyed by event id: claimEventsFromDate sweeps lapsed claims and claims free rows in one
 * immediate transaction, and releaseEvents removes only this connection's own claims. When the
 * connection did not open, each store operation fails with the kept open error.
 */
#include <velotra/core/Lib/Insight/Database/MivoInsightEventDaoImpl.h>

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabase.h>
#include <velotra/core/Lib/Insight/Database/MivoInsightRawDatabase.h>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <random>

namespace velotra {
namespace {

constexpr const char* kYes = "YES";

// The error is built from the connection's latest message, so it must be called before any later
// statement on the connection overwrites that message.
platform::Error databaseError(sqlite3* db) {
    const char* message = sqlite3_errmsg(db);
    return platform::Error(message ? message : "unknown database error", 0);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the optional may go away before the statement
// steps.
int bindText(sqlite3_stmt* stmt, int index, const std::optional<std::string>& text) {
    if (!text) return sqlite3_bind_null(stmt, index);
    return sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Binds one entity to the insert statement's five parameters.
bool bindEntity(sqlite3_stmt* stmt, const MivoInsightEventEntity& e) {
    int rc = sqlite3_bind_int64(stmt, 1, e.unitId());
    if (rc == SQLITE_OK) rc = bindText(stmt, 2, e.type());
    if (rc == SQLITE_OK) rc = bindText(stmt, 3, e.name());
    // Attributes only when present and not empty; otherwise the column stays NULL.
    if (rc == SQLITE_OK && e.attributes() && !e.attributes()->empty()) rc = bindText(stmt, 4, e.attributes());
    if (rc == SQLITE_OK) rc = sqlite3_bind_double(stmt, 5, e.createdAt());
    return rc == SQLITE_OK;
}

// A NULL column becomes nullopt, not an empty string, so a missing attribute reads back as absent.
std::optional<std::string> columnText(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int bytes = sqlite3_column_bytes(stmt, column);
    // A non-NULL column whose text pointer is null reads as an empty string rather than failing
    // the row.
    if (!text) return std::string();
    return std::string(text, static_cast<std::size_t>(bytes));
}

// The row ids as a JSON array, read by json_each in the statements that take
// a list of any length as one parameter.
std::string idArray(const MivoInsightEventDao::Entities& entities) {
    // Entities with ids 4, 9 and 12 give "[4,9,12]"; no entities give "[]". The size check adds a
    // comma before every id but the first.
    std::string ids = "[";
    for (const auto& entity : entities) {
        if (ids.size() > 1) ids.push_back(',');
        ids += std::to_string(entity.identifier());
    }
    ids.push_back(']');
    return ids;
}

// Two random 32-bit draws make this connection's 64-bit claimant id, which tags its rows in the
// claim table so that releaseEvents touches only its own claims.
std::int64_t newClaimant() {
    std::random_device device;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(device()) << 32) ^ device());
}

// Resets a kept statement and clears its bindings when it goes out of scope.
struct KeptUse {
    sqlite3_stmt* stmt;
    // Resetting ends the statement's run so the next use starts fresh, and clearing bindings drops
    // any pointer bound with SQLITE_STATIC before that buffer is destroyed.
    ~KeptUse() {
        if (stmt) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
};

}  // namespace

// raw_ is null when the database did not open; each operation then fails with openError_ instead
// of touching a connection.
MivoInsightEventDaoImpl::MivoInsightEventDaoImpl(const MivoInsightEventDatabase& database, std::string openError)
    : raw_(database.rawDatabase()),
      table_(database.eventTableName()),
      openError_(std::move(openError)),
      claimant_(newClaimant()) {}

// event_id is the primary key, so a row holds at most one claim, and INSERT OR REPLACE in a claim
// moves it to the newest claimant.
std::string MivoInsightEventDaoImpl::createClaimTableSql(const std::string& eventTable) {
    return "CREATE TABLE IF NOT EXISTS " + claimTableName(eventTable) +
           " (event_id INTEGER PRIMARY KEY NOT NULL, claimant INTEGER NOT NULL, claimed_at REAL NOT NULL)";
}

MivoInsightEventDaoImpl::~MivoInsightEventDaoImpl() {
    // Finalized before this object lets the connection go, so it can close.
    if (!raw_) return;
    std::lock_guard lock(raw_->mutex());
    // Slots never prepared are null, and finalizing a null statement does nothing.
    for (sqlite3_stmt* stmt : {insert_, purge_, selectFrom_, selectTo_, count_, deleteIds_, claimSweep_, claimSelect_,
                               claimInsert_, claimHeld_, release_, oldestSelect_})
        sqlite3_finalize(stmt);
}

sqlite3* MivoInsightEventDaoImpl::getDatabase() const {
    return raw_ ? raw_->handle() : nullptr;
}

// Prepares only while the slot is empty. A failed prepare leaves it null, so the caller reports
// the error and the next call tries again. The length includes the terminating NUL.
sqlite3_stmt* MivoInsightEventDaoImpl::statement(sqlite3_stmt*& slot, const std::string& sql) {
    if (!slot)
        sqlite3_prepare_v3(raw_->handle(), sql.c_str(), static_cast<int>(sql.size() + 1), SQLITE_PREPARE_PERSISTENT,
                           &slot, nullptr);
    return slot;
}

// total_changes64 counts only this connection's writes, so a matching stamp shows no unaccounted
// write by this connection since the count was taken; -1 marks it unknown.
bool MivoInsightEventDaoImpl::countKnownLocked() const {
    return storedAtChanges_ >= 0 && sqlite3_total_changes64(raw_->handle()) == storedAtChanges_;
}

// wasKnown must be read before the statement steps, because the step itself moves the change
// counter. For example, stored_ 5 stamped at 10, then one insert moves the counter to 11: stored_
// becomes 6, stamped at 11.
void MivoInsightEventDaoImpl::countedLocked(std::int64_t delta, bool wasKnown) {
    if (wasKnown) {
        stored_ += delta;
        storedAtChanges_ = sqlite3_total_changes64(raw_->handle());
    } else {
        storedAtChanges_ = -1;
    }
}

bool MivoInsightEventDaoImpl::oldestKnownLocked() const {
    return oldestAtChanges_ >= 0 && sqlite3_total_changes64(raw_->handle()) == oldestAtChanges_;
}

// The stamp is cleared first, so a read that fails leaves the oldest unknown.
bool MivoInsightEventDaoImpl::readOldestLocked() {
    oldestAtChanges_ = -1;
    sqlite3_stmt* stmt = statement(oldestSelect_, "SELECT MIN(created_at) FROM " + table_);
    if (!stmt) return false;
    KeptUse use{stmt};
    if (sqlite3_step(stmt) != SQLITE_ROW) return false;
    // An empty table gives infinity, so deleteEventsUntil skips its statement for any date.
    oldest_ = sqlite3_column_type(stmt, 0) == SQLITE_NULL ? std::numeric_limits<double>::infinity()
                                                          : sqlite3_column_double(stmt, 0);
    oldestAtChanges_ = sqlite3_total_changes64(raw_->handle());
    return true;
}

bool MivoInsightEventDaoImpl::readRows(sqlite3_stmt* stmt, double date, std::int32_t limit, Entities& rows) {
    if (!stmt) return false;
    KeptUse use{stmt};
    // Parameter 1 is the created_at bound and parameter 2 the row limit in each select that shares
    // this reader.
    if (sqlite3_bind_double(stmt, 1, date) != SQLITE_OK || sqlite3_bind_int(stmt, 2, limit) != SQLITE_OK) return false;
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return true;
        // A read that breaks off part-way fails: a partial window is never
        // handed on as if it were the whole one.
        if (rc != SQLITE_ROW) return false;
        // Columns are taken by position from SELECT *: id, unit_id, type, name, attributes,
        // created_at.
        rows.emplace_back(sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1), columnText(stmt, 2),
                          columnText(stmt, 3), columnText(stmt, 4), sqlite3_column_double(stmt, 5));
    }
}

platform::Signal<MivoInsightEventDao::Entities> MivoInsightEventDaoImpl::select(sqlite3_stmt* stmt, double date,
                                                                               std::int32_t limit) {
    Entities rows;
    if (!readRows(stmt, date, limit, rows)) return platform::Signal<Entities>::failure(databaseError(raw_->handle()));
    return platform::Signal<Entities>::just(std::move(rows));
}

platform::Signal<MivoInsightEventDao::Entities> MivoInsightEventDaoImpl::getEventsToDate(double date,
                                                                                        std::int32_t limit) {
    if (!raw_) return platform::Signal<Entities>::failure(platform::Error(openError_, 0));
    std::lock_guard lock(raw_->mutex());
    return select(statement(selectTo_, "SELECT * FROM " + table_ + " WHERE created_at < ? ORDER BY id DESC LIMIT ?"),
                  date, limit);
}

platform::Signal<MivoInsightEventDao::Entities> MivoInsightEventDaoImpl::getEventsFromDate(double date,
                                                                                          std::int32_t limit) {
    if (!raw_) return platform::Signal<Entities>::failure(platform::Error(openError_, 0));
    std::lock_guard lock(raw_->mutex());
    // Rows other connections stored come in with the window: count them anew.
    storedAtChanges_ = oldestAtChanges_ = -1;
    return select(
        statement(selectFrom_, "SELECT * FROM " + table_ + " WHERE created_at > ? ORDER BY id DESC LIMIT ?"), date,
        limit);
}

platform::Signal<std::string> MivoInsightEventDaoImpl::insertEvent(const MivoInsightEventEntity& entity) {
    return insertEvents(Entities{entity});
}

// The rows are not wrapped in a transaction: rows stored before a failing one stay stored.
platform::Signal<std::string> MivoInsightEventDaoImpl::insertEvents(const Entities& entities) {
    if (!raw_) return platform::Signal<std::string>::failure(platform::Error(openError_, 0));
    sqlite3* db = raw_->handle();
    std::lock_guard lock(raw_->mutex());
    sqlite3_stmt* stmt = statement(
        insert_,
        "INSERT OR REPLACE INTO " + table_ + "(unit_id, type, name, attributes, created_at) VALUES (?, ?, ?, ?, ?)");
    if (!stmt) return platform::Signal<std::string>::failure(databaseError(db));
    KeptUse use{stmt};
    for (const auto& entity : entities) {
        // Earlier bindings are cleared, so a row without attributes stores NULL.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // Both caches are checked before this row steps, because the step moves the change
        // counter.
        const bool known = countKnownLocked();
        const bool oldestKnown = oldestKnownLocked();
        // The id is never bound, so every insert adds one row.
        if (!bindEntity(stmt, entity) || sqlite3_step(stmt) != SQLITE_DONE) {
            platform::Error error = databaseError(db);
            countedLocked(0, false);
            oldestAtChanges_ = -1;
            return platform::Signal<std::string>::failure(std::move(error));
        }
        // Each successful insert adds one to a known count and restamps it; an unknown count stays
        // unknown.
        countedLocked(1, known);
        // A new row can only lower the oldest, so the known minimum is updated without a query.
        if (oldestKnown) {
            oldest_ = std::min(oldest_, entity.createdAt());
            oldestAtChanges_ = sqlite3_total_changes64(db);
        }
    }
    return platform::Signal<std::string>::just(kYes);
}

platform::Signal<std::string> MivoInsightEventDaoImpl::deleteEvents(const Entities& entities) {
    if (!raw_) return platform::Signal<std::string>::failure(platform::Error(openError_, 0));
    // An empty list returns at once, without the lock or a statement.
    if (entities.empty()) return platform::Signal<std::string>::just(kYes);
    // The ids go in as one JSON array, so that one kept statement deletes a
    // list of any length in one statement (the connection's parameter limit
    // never splits it, and nothing is parsed again per call).
    const std::string ids = idArray(entities);
    sqlite3* db = raw_->handle();
    std::lock_guard lock(raw_->mutex());
    sqlite3_stmt* stmt =
        statement(deleteIds_, "DELETE FROM " + table_ + " WHERE id IN (SELECT value FROM json_each(?))");
    if (!stmt) return platform::Signal<std::string>::failure(databaseError(db));
    KeptUse use{stmt};
    const bool known = countKnownLocked();
    const bool oldestKnown = oldestKnownLocked();
    if (sqlite3_bind_text64(stmt, 1, ids.data(), ids.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_DONE) {
        platform::Error error = databaseError(db);
        countedLocked(0, false);
        oldestAtChanges_ = -1;
        return platform::Signal<std::string>::failure(std::move(error));
    }
    // The count drops by the rows actually deleted: three ids of which two still exist lower
    // stored_ by two.
    countedLocked(-sqlite3_changes(db), known);
    // Deleting rows never makes the oldest older: what was known still bounds it.
    if (oldestKnown) oldestAtChanges_ = sqlite3_total_changes64(db);
    return platform::Signal<std::string>::just(kYes);
}

platform::Signal<std::string> MivoInsightEventDaoImpl::deleteEventsUntil(double date) {
    if (!raw_) return platform::Signal<std::string>::failure(platform::Error(openError_, 0));
    sqlite3* db = raw_->handle();
    std::lock_guard lock(raw_->mutex());
    // No row is that old: the statement would delete nothing.
    if (oldestKnownLocked() && oldest_ > date) return platform::Signal<std::string>::just(kYes);
    sqlite3_stmt* stmt = statement(purge_, "DELETE FROM " + table_ + " WHERE created_at <= ?");
    if (!stmt) return platform::Signal<std::string>::failure(databaseError(db));
    const bool known = countKnownLocked();
    {
        // The block resets the purge statement before readOldestLocked steps its own query.
        KeptUse use{stmt};
        if (sqlite3_bind_double(stmt, 1, date) != SQLITE_OK || sqlite3_step(stmt) != SQLITE_DONE) {
            platform::Error error = databaseError(db);
            countedLocked(0, false);
            oldestAtChanges_ = -1;
            return platform::Signal<std::string>::failure(std::move(error));
        }
        countedLocked(-sqlite3_changes(db), known);
    }
    readOldestLocked();  // unknown when it cannot be read: the next purge runs its statement
    return platform::Signal<std::string>::just(kYes);
}

// The table is counted only when the cache is not trusted; otherwise stored_ answers with no
// query.
platform::Signal<std::int32_t> MivoInsightEventDaoImpl::countEvents(std::int32_t atMost) {
    if (!raw_) return platform::Signal<std::int32_t>::failure(platform::Error(openError_, 0));
    sqlite3* db = raw_->handle();
    std::lock_guard lock(raw_->mutex());
    if (!countKnownLocked()) {
        sqlite3_stmt* stmt = statement(count_, "SELECT COUNT(*) FROM " + table_);
        if (!stmt) return platform::Signal<std::int32_t>::failure(databaseError(db));
        KeptUse use{stmt};
        if (sqlite3_step(stmt) != SQLITE_ROW) return platform::Signal<std::int32_t>::failure(databaseError(db));
        stored_ = sqlite3_column_int64(stmt, 0);
        storedAtChanges_ = sqlite3_total_changes64(db);
    }
    // The answer is clamped to 0 through atMost, with a negative atMost treated as 0: 250 rows
    // with atMost 200 answer 200.
    return platform::Signal<std::int32_t>::just(
        static_cast<std::int32_t>(std::clamp<std::int64_t>(stored_, 0, std::max(atMost, 0))));
}

platform::Signal<MivoInsightEventDao::Entities> MivoInsightEventDaoImpl::claimEventsFromDate(double date,
                                                                                            std::int32_t limit,
                                                                                            double now) {
    if (!raw_) return platform::Signal<Entities>::failure(platform::Error(openError_, 0));
    sqlite3* db = raw_->handle();
    std::lock_guard lock(raw_->mutex());
    // Rows other connections stored come in with the window: count them anew.
    storedAtChanges_ = oldestAtChanges_ = -1;
    const std::string claims = claimTableName(table_);
    // IMMEDIATE takes the file's write lock first, so no other connection
    // reads the same free rows between this one's read and its claim.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return platform::Signal<Entities>::failure(databaseError(db));
    // The error is read before ROLLBACK so it keeps the failing statement's message, and the
    // rollback frees the write lock.
    auto fail = [db] {
        platform::Error error = databaseError(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return platform::Signal<Entities>::failure(std::move(error));
    };
    {
        // Claims of holders that died, and claims on rows gone since.
        sqlite3_stmt* sweep = statement(
            claimSweep_, "DELETE FROM " + claims + " WHERE claimed_at <= ? OR event_id NOT IN (SELECT id FROM " +
                             table_ + ")");
        if (!sweep) return fail();
        KeptUse use{sweep};
        // With now at 1000, claims made at 400 or earlier are dropped, this connection's own
        // included.
        if (sqlite3_bind_double(sweep, 1, now - kClaimLifetimeSeconds) != SQLITE_OK ||
            sqlite3_step(sweep) != SQLITE_DONE)
            return fail();
    }
    // Rows are read after the sweep and inside the same transaction, so a lapsed claim frees its
    // row for this claim.
    Entities claimed;
    if (!readRows(statement(claimSelect_, "SELECT * FROM " + table_ +
                                              " WHERE created_at > ? AND id NOT IN (SELECT event_id FROM " + claims +
                                              ") ORDER BY id DESC LIMIT ?"),
                  date, limit, claimed))
        return fail();
    // Nothing free in the window is a success with no rows unless some row in the window is held
    // by a live claim of any claimant.
    if (claimed.empty()) {
        bool heldElsewhere = false;
        {
            sqlite3_stmt* held = statement(claimHeld_, "SELECT EXISTS (SELECT 1 FROM " + table_ +
                                                           " WHERE created_at > ? AND id IN (SELECT event_id FROM " +
                                                           claims + "))");
            if (!held) return fail();
            KeptUse use{held};
            if (sqlite3_bind_double(held, 1, date) != SQLITE_OK || sqlite3_step(held) != SQLITE_ROW) return fail();
            heldElsewhere = sqlite3_column_int(held, 0) != 0;
        }
        // The rollback discards the sweep as well, so nothing changes in the store when every
        // waiting row is held.
        if (heldElsewhere) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return platform::Signal<Entities>::failure(
                platform::Error("Every waiting event is claimed by another upload.", 0));
        }
    } else {
        // One statement claims every chosen id at `now` for this claimant, reading the ids from
        // the JSON array.
        sqlite3_stmt* insert = statement(claimInsert_, "INSERT OR REPLACE INTO " + claims +
                                                           " (event_id, claimant, claimed_at) SELECT value, ?, ? "
                                                           "FROM json_each(?)");
        if (!insert) return fail();
        KeptUse use{insert};
        const std::string ids = idArray(claimed);
        if (sqlite3_bind_int64(insert, 1, claimant_) != SQLITE_OK || sqlite3_bind_double(insert, 2, now) != SQLITE_OK ||
            sqlite3_bind_text64(insert, 3, ids.data(), ids.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK ||
            sqlite3_step(insert) != SQLITE_DONE)
            return fail();
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    return platform::Signal<Entities>::just(std::move(claimed));
}

// Rows not claimed by this connection are left alone, so releasing someone else's claim does
// nothing.
platform::Signal<std::string> MivoInsightEventDaoImpl::releaseEvents(const Entities& entities) {
    if (!raw_) return platform::Signal<std::string>::failure(platform::Error(openError_, 0));
    if (entities.empty()) return platform::Signal<std::string>::just(kYes);
    const std::string ids = idArray(entities);
    sqlite3* db = raw_->handle();
    std::lock_guard lock(raw_->mutex());
    sqlite3_stmt* stmt = statement(release_, "DELETE FROM " + claimTableName(table_) +
                                                 " WHERE claimant = ? AND event_id IN (SELECT value FROM json_each(?))");
    if (!stmt) return platform::Signal<std::string>::failure(databaseError(db));
    KeptUse use{stmt};
    const bool known = countKnownLocked();
    const bool oldestKnown = oldestKnownLocked();
    if (sqlite3_bind_int64(stmt, 1, claimant_) != SQLITE_OK ||
        sqlite3_bind_text64(stmt, 2, ids.data(), ids.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_DONE) {
        platform::Error error = databaseError(db);
        countedLocked(0, false);
        return platform::Signal<std::string>::failure(std::move(error));
    }
    // The claim table's changes move the change counter without changing the event count, so a
    // known count is restamped with a delta of zero.
    countedLocked(0, known);
    if (oldestKnown) oldestAtChanges_ = sqlite3_total_changes64(db);
    return platform::Signal<std::string>::just(kYes);
}

}  // namespace velotra
