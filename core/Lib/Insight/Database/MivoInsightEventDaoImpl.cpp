#include <velotra/core/Lib/Insight/Database/MivoInsightEventDaoImpl.h>

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabase.h>
#include <velotra/core/Lib/Insight/Database/MivoInsightRawDatabase.h>

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

namespace velotra {
namespace {

constexpr const char* kYes = "YES";

platform::Error databaseError(sqlite3* db) {
    const char* message = sqlite3_errmsg(db);
    return platform::Error(message ? message : "unknown database error", 0);
}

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

std::optional<std::string> columnText(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int bytes = sqlite3_column_bytes(stmt, column);
    if (!text) return std::string();
    return std::string(text, static_cast<std::size_t>(bytes));
}

// Resets a kept statement and clears its bindings when it goes out of scope.
struct KeptUse {
    sqlite3_stmt* stmt;
    ~KeptUse() {
        if (stmt) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
};

}  // namespace

MivoInsightEventDaoImpl::MivoInsightEventDaoImpl(const MivoInsightEventDatabase& database, std::string openError)
    : raw_(database.rawDatabase()), table_(database.eventTableName()), openError_(std::move(openError)) {}

MivoInsightEventDaoImpl::~MivoInsightEventDaoImpl() {
    // Finalized before this object lets the connection go, so it can close.
    if (!raw_) return;
    std::lock_guard lock(raw_->mutex());
    for (sqlite3_stmt* stmt : {insert_, purge_, selectFrom_, selectTo_, count_, deleteIds_}) sqlite3_finalize(stmt);
}

sqlite3* MivoInsightEventDaoImpl::getDatabase() const {
    return raw_ ? raw_->handle() : nullptr;
}

sqlite3_stmt* MivoInsightEventDaoImpl::statement(sqlite3_stmt*& slot, const std::string& sql) {
    if (!slot)
        sqlite3_prepare_v3(raw_->handle(), sql.c_str(), static_cast<int>(sql.size() + 1), SQLITE_PREPARE_PERSISTENT,
                           &slot, nullptr);
    return slot;
}

bool MivoInsightEventDaoImpl::countKnownLocked() const {
    return storedAtChanges_ >= 0 && sqlite3_total_changes64(raw_->handle()) == storedAtChanges_;
}

void MivoInsightEventDaoImpl::countedLocked(std::int64_t delta, bool wasKnown) {
    if (wasKnown) {
        stored_ += delta;
        storedAtChanges_ = sqlite3_total_changes64(raw_->handle());
    } else {
        storedAtChanges_ = -1;
    }
}

platform::Signal<MivoInsightEventDao::Entities> MivoInsightEventDaoImpl::select(sqlite3_stmt* stmt, double date,
                                                                               std::int32_t limit) {
    sqlite3* db = raw_->handle();
    if (!stmt) return platform::Signal<Entities>::failure(databaseError(db));
    KeptUse use{stmt};
    if (sqlite3_bind_double(stmt, 1, date) != SQLITE_OK || sqlite3_bind_int(stmt, 2, limit) != SQLITE_OK)
        return platform::Signal<Entities>::failure(databaseError(db));
    Entities rows;
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        // A read that breaks off part-way fails: a partial window is never
        // handed on as if it were the whole one.
        if (rc != SQLITE_ROW) return platform::Signal<Entities>::failure(databaseError(db));
        rows.emplace_back(sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1), columnText(stmt, 2),
                          columnText(stmt, 3), columnText(stmt, 4), sqlite3_column_double(stmt, 5));
    }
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
    storedAtChanges_ = -1;
    return select(
        statement(selectFrom_, "SELECT * FROM " + table_ + " WHERE created_at > ? ORDER BY id DESC LIMIT ?"), date,
        limit);
}

platform::Signal<std::string> MivoInsightEventDaoImpl::insertEvent(const MivoInsightEventEntity& entity) {
    return insertEvents(Entities{entity});
}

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
        const bool known = countKnownLocked();
        // The id is never bound, so every insert adds one row.
        if (!bindEntity(stmt, entity) || sqlite3_step(stmt) != SQLITE_DONE) {
            platform::Error error = databaseError(db);
            countedLocked(0, false);
            return platform::Signal<std::string>::failure(std::move(error));
        }
        countedLocked(1, known);
    }
    return platform::Signal<std::string>::just(kYes);
}

platform::Signal<std::string> MivoInsightEventDaoImpl::deleteEvents(const Entities& entities) {
    if (!raw_) return platform::Signal<std::string>::failure(platform::Error(openError_, 0));
    if (entities.empty()) return platform::Signal<std::string>::just(kYes);
    // The ids go in as one JSON array, so that one kept statement deletes a
    // list of any length in one statement (the connection's parameter limit
    // never splits it, and nothing is parsed again per call).
    std::string ids = "[";
    for (const auto& entity : entities) {
        if (ids.size() > 1) ids.push_back(',');
        ids += std::to_string(entity.identifier());
    }
    ids.push_back(']');
    sqlite3* db = raw_->handle();
    std::lock_guard lock(raw_->mutex());
    sqlite3_stmt* stmt =
        statement(deleteIds_, "DELETE FROM " + table_ + " WHERE id IN (SELECT value FROM json_each(?))");
    if (!stmt) return platform::Signal<std::string>::failure(databaseError(db));
    KeptUse use{stmt};
    const bool known = countKnownLocked();
    if (sqlite3_bind_text64(stmt, 1, ids.data(), ids.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_DONE) {
        platform::Error error = databaseError(db);
        countedLocked(0, false);
        return platform::Signal<std::string>::failure(std::move(error));
    }
    countedLocked(-sqlite3_changes(db), known);
    return platform::Signal<std::string>::just(kYes);
}

platform::Signal<std::string> MivoInsightEventDaoImpl::deleteEventsUntil(double date) {
    if (!raw_) return platform::Signal<std::string>::failure(platform::Error(openError_, 0));
    sqlite3* db = raw_->handle();
    std::lock_guard lock(raw_->mutex());
    sqlite3_stmt* stmt = statement(purge_, "DELETE FROM " + table_ + " WHERE created_at <= ?");
    if (!stmt) return platform::Signal<std::string>::failure(databaseError(db));
    KeptUse use{stmt};
    const bool known = countKnownLocked();
    if (sqlite3_bind_double(stmt, 1, date) != SQLITE_OK || sqlite3_step(stmt) != SQLITE_DONE) {
        platform::Error error = databaseError(db);
        countedLocked(0, false);
        return platform::Signal<std::string>::failure(std::move(error));
    }
    countedLocked(-sqlite3_changes(db), known);
    return platform::Signal<std::string>::just(kYes);
}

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
    return platform::Signal<std::int32_t>::just(
        static_cast<std::int32_t>(std::clamp<std::int64_t>(stored_, 0, std::max(atMost, 0))));
}

}  // namespace velotra
