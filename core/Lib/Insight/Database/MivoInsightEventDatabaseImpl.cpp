#include "core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h"

#include "core/Lib/Insight/Database/MivoInsightEventDaoImpl.h"
#include "core/Lib/Insight/Database/MivoInsightRawDatabase.h"
#include "core/Utils/VLTLog.h"
#include "platform/Foundation/Paths.h"

#include <sqlite3.h>

namespace velotra {
namespace {

bool exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

std::filesystem::path MivoInsightEventDatabaseImpl::pathForName(const std::string& databaseName) {
    return platform::dataDirectory() / platform::encodeFileName(databaseName);
}

MivoInsightEventDatabaseImpl::MivoInsightEventDatabaseImpl(const std::string& databaseName)
    : path_(pathForName(databaseName)) {
    std::string directoryError;
    platform::ensureDataDirectory(&directoryError);  // a failure shows in the open below

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        openError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (!directoryError.empty()) *openError_ += " (" + directoryError + ")";
        sqlite3_close_v2(db);
        VLTLogAlways("Fail to open database: " + *openError_);
    } else {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Write-ahead log with a sync of the log at every commit: a save that
        // returned is on disk, whatever happens to the process afterwards.
        if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA synchronous=FULL"))
            VLTLogAlways(std::string("Fail to set the journal mode: ") + sqlite3_errmsg(db));
        raw_ = std::make_shared<MivoInsightRawDatabase>(db);
        createTable();
    }
    dao_ = openError_ ? std::make_shared<MivoInsightEventDaoImpl>(*this, *openError_)
                      : std::make_shared<MivoInsightEventDaoImpl>(*this);
}

void MivoInsightEventDatabaseImpl::createTable() {
    if (!raw_) return;
    sqlite3* db = raw_->handle();
    std::lock_guard lock(raw_->mutex());
    const std::string table = eventTableName();
    const std::string createTable =
        "CREATE TABLE IF NOT EXISTS " + table +
        " (                      id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
        "                      unit_id INTEGER,"
        "                      type TEXT,"
        "                      name TEXT,"
        "                      attributes,"
        "                      created_at INTEGER NOT NULL)";
    VLTLogAlways(exec(db, createTable) ? "Succeed to create table" : "Fail to create table");
    const std::string createIndex = "CREATE INDEX IF NOT EXISTS created_at_index ON " + table + " (created_at)";
    VLTLogAlways(exec(db, createIndex) ? "Succeed to create index" : "Fail to create index");
}

}  // namespace velotra
