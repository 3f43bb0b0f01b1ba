#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h>

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDaoImpl.h>
#include <velotra/core/Lib/Insight/Database/MivoInsightRawDatabase.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Foundation/Paths.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <fcntl.h>
#include <unistd.h>

namespace velotra {
namespace {

bool execSql(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

std::filesystem::path MivoInsightEventDatabaseImpl::pathForName(const std::string& databaseName) {
    return platform::dataDirectory() / platform::encodeFileName(databaseName);
}

namespace {

// Creates the file with mode 0600 when it is missing, so the database and the
// log files that SQLite creates beside it (which take the file's mode) are the
// user's alone.
void createPrivateFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

// Whether the open connection reads as a damaged database or as no database
// at all: the quick check finds a problem, or reading fails with "not a
// database" or "malformed". Any other failure (a lock held too long, no
// memory) says nothing about the file. `why` gets the first problem found.
bool isDamaged(sqlite3* db, std::string& why) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    bool damaged = false;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        damaged = !text || std::string(text) != "ok";
        if (damaged) why = text ? text : "no answer from the check";
    } else if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
        damaged = true;
        why = sqlite3_errmsg(db);
    }
    sqlite3_finalize(s);
    return damaged;
}

struct Column {
    const char* name;
    const char* type;
    bool primaryKey;
};

// The events table's columns, and those of the claims beside it, as the
// store creates them.
constexpr Column kEventColumns[] = {{"id", "INTEGER", true},  {"unit_id", "INTEGER", false},
                                    {"type", "TEXT", false},  {"name", "TEXT", false},
                                    {"attributes", "", false}, {"created_at", "INTEGER", false}};
constexpr Column kClaimColumns[] = {
    {"event_id", "INTEGER", true}, {"claimant", "INTEGER", false}, {"claimed_at", "REAL", false}};

// What `name` is in the file ("table", "view", "index", "trigger"), empty
// when nothing has that name.
std::string kindOf(sqlite3* db, const std::string& name) {
    sqlite3_stmt* s = nullptr;
    std::string kind;
    if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            kind = t ? t : "";
        }
    }
    sqlite3_finalize(s);
    return kind;
}

// Whether `table` exists in a shape the store cannot use: not a table, or
// not the columns the store creates (name, declared type, primary key, in
// order). Such a file passes the quick check but fails every save, or every
// upload, for good. `why` says what differs.
bool hasForeignTable(sqlite3* db, const std::string& table, std::span<const Column> columns, std::string& why) {
    auto text = [](sqlite3_stmt* s, int column) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return std::string(t ? t : "");
    };
    auto sameWord = [](const std::string& a, const char* b) { return sqlite3_stricmp(a.c_str(), b) == 0; };

    const std::string kind = kindOf(db, table);
    if (kind.empty()) return false;  // not there yet: it is created
    if (kind != "table") {
        why = "\"" + table + "\" is a " + kind + ", not a table";
        return true;
    }
    // The name is ours, never outside text; pragmas take no bound parameters.
    sqlite3_stmt* s = nullptr;
    std::size_t column = 0;
    bool foreign = false;
    if (sqlite3_prepare_v2(db, ("PRAGMA table_info(\"" + table + "\")").c_str(), -1, &s, nullptr) == SQLITE_OK) {
        while (!foreign && sqlite3_step(s) == SQLITE_ROW) {
            const Column* expected = column < columns.size() ? &columns[column] : nullptr;
            foreign = !expected || !sameWord(text(s, 1), expected->name) || !sameWord(text(s, 2), expected->type) ||
                      (sqlite3_column_int(s, 5) != 0) != expected->primaryKey;
            ++column;
        }
    }
    sqlite3_finalize(s);
    if (foreign || column != columns.size()) {
        why = "the \"" + table + "\" table has other columns";
        return true;
    }
    return false;
}

// Claims are leases on rows about to be uploaded, never data: a claims table
// the store cannot use (another shape, a view) is dropped, and createTable
// makes the store's own. The events stay. False when it could not be dropped.
bool replaceForeignClaimTable(sqlite3* db, const std::string& eventTable) {
    const std::string claims = MivoInsightEventDaoImpl::claimTableName(eventTable);
    std::string why;
    if (!hasForeignTable(db, claims, kClaimColumns, why)) return true;
    const std::string kind = kindOf(db, claims);
    if (kind != "table" && kind != "view" && kind != "index" && kind != "trigger") return false;
    // Both names are ours, never outside text.
    if (!execSql(db, "DROP " + kind + " IF EXISTS \"" + claims + "\"")) {
        VLTLogAlways("The event database's claims cannot be made again (" + why + "): " + sqlite3_errmsg(db));
        return false;
    }
    VLTLogAlways("Made the event database's claims again (" + why + "); the events stay");
    return true;
}

sqlite3* openFile(const std::filesystem::path& path, int& rc) {
    createPrivateFile(path);
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    return db;
}

// Moves a database that cannot be read aside, with its write-ahead log, to
// "<file>.corrupt" ("<file>.corrupt-wal"); the shared-memory index is derived
// and goes. False when the file stays where it was.
bool moveAside(const std::filesystem::path& path, std::string& where) {
    where = path.string() + ".corrupt";
    if (::rename(path.c_str(), where.c_str()) != 0 && errno != ENOENT) return false;
    const std::string wal = path.string() + "-wal";
    const std::string walAside = where + "-wal";
    if (::rename(wal.c_str(), walAside.c_str()) != 0 && errno == ENOENT) ::unlink(walAside.c_str());
    ::unlink((path.string() + "-shm").c_str());
    return true;
}

}  // namespace

MivoInsightEventDatabaseImpl::MivoInsightEventDatabaseImpl(const std::string& databaseName)
    : path_(pathForName(databaseName)) {
    std::string directoryError;
    platform::ensureDataDirectory(&directoryError);  // a failure shows in the open below

    int rc = SQLITE_OK;
    sqlite3* db = openFile(path_, rc);
    std::string why;
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (rc == SQLITE_OK && (isDamaged(db, why) || hasForeignTable(db, eventTableName(), kEventColumns, why))) {
        // A file that is not a database, a damaged one, or one whose events
        // table is not ours would fail every save for good: it is moved aside
        // and a new database takes its place.
        sqlite3_close_v2(db);
        db = nullptr;
        std::string aside;
        if (moveAside(path_, aside)) {
            VLTLogAlways("Moved the unreadable event database aside to " + aside + " (" + why + ")");
            db = openFile(path_, rc);
        } else {
            rc = SQLITE_CANTOPEN;
            VLTLogAlways("The event database is unreadable (" + why + ") and cannot be moved aside: " +
                         std::strerror(errno));
        }
    }
    if (rc != SQLITE_OK) {
        openError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (!directoryError.empty()) *openError_ += " (" + directoryError + ")";
        sqlite3_close_v2(db);
        VLTLogAlways("Fail to open database: " + *openError_);
    } else {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Write-ahead log with a sync of the log at every commit: a save that
        // returned is on disk, whatever happens to the process afterwards.
        // The log is cut back when it starts over after a checkpoint: otherwise
        // it keeps the largest size it ever reached, and on a full disk that
        // space is never free for the saves again.
        if (!execSql(db, "PRAGMA journal_mode=WAL") || !execSql(db, "PRAGMA synchronous=FULL") ||
            !execSql(db, "PRAGMA journal_size_limit=" + std::to_string(kJournalSizeLimitBytes)))
            VLTLogAlways(std::string("Fail to set the journal mode: ") + sqlite3_errmsg(db));
        replaceForeignClaimTable(db, eventTableName());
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
    VLTLogAlways(execSql(db, createTable) ? "Succeed to create table" : "Fail to create table");
    const std::string createIndex = "CREATE INDEX IF NOT EXISTS created_at_index ON " + table + " (created_at)";
    VLTLogAlways(execSql(db, createIndex) ? "Succeed to create index" : "Fail to create index");
    if (!execSql(db, MivoInsightEventDaoImpl::createClaimTableSql(table)))
        VLTLogAlways(std::string("Fail to create the claims table: ") + sqlite3_errmsg(db));
}

}  // namespace velotra
