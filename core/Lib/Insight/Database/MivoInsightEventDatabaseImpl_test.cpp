/*
 * Tests the opening of the event database by MivoInsightEventDatabaseImpl: the modes of the files
 * and folders it creates, how it replaces a file it cannot use, how it rebuilds a claims table of
 * another shape, and how it shrinks the write-ahead log. Each case uses its own database name in
 * the data directory, so no case reads another's files. A test either breaks the file with a
 * direct SQLite connection or uses the raw handle the data-access object keeps, then reopens the
 * file and checks the result through the data-access object.
 */
#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h>

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDaoImpl.h>
#include <velotra/platform/Foundation/Paths.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace velotra {
namespace {

namespace fs = std::filesystem;

// An unstored event (identifier 0) with fixed unit, type, name and JSON attributes; only the
// creation time differs between calls.
MivoInsightEventEntity event(double createdAt) {
    return MivoInsightEventEntity(0, 1, std::string("view"), std::string("home"), std::string(R"({"k":"v"})"),
                                  createdAt);
}

// Keeps only the permission bits, so 0600 compares equal whatever the file type bits are; a path
// that cannot be stat'ed gives 0 and fails any mode check.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

TEST(EventDatabaseTest, FilesAndTheFoldersItCreatesArePrivate) {
    // A data directory two levels below an existing folder: both are made.
    const fs::path base = testing::tempDirectory() / "private-modes";
    fs::remove_all(base);
    fs::create_directories(base);
    const fs::path dir = base / "outer" / "velotra";
    // The previous value is kept so the variable can be set back after the database is closed.
    const char* before = std::getenv("VELOTRA_DATA_DIR");
    const std::string saved = before ? before : "";
    ::setenv("VELOTRA_DATA_DIR", dir.c_str(), 1);
    // Under umask 022 a plain create gives 0755 folders and 0644 files, so the 0700 and 0600
    // checks below pass only if the store sets those modes itself.
    const mode_t mask = ::umask(022);
    {
        // The block closes the database before the umask and the variable are set back.
        MivoInsightEventDatabaseImpl database("events.db");
        ASSERT_FALSE(database.openError());
        // The first save is what creates the -wal file whose mode is checked below.
        ASSERT_EQ(database.dao()->insertEvent(event(1)).value(), "YES");
        EXPECT_EQ(modeOf(base / "outer"), 0700u);
        EXPECT_EQ(modeOf(dir), 0700u);
        EXPECT_EQ(modeOf(database.path()), 0600u);
        // The log file takes the database file's mode, so 0600 here follows from the file having
        // been created with 0600 first.
        EXPECT_EQ(modeOf(database.path().string() + "-wal"), 0600u);
    }
    ::umask(mask);
    ::setenv("VELOTRA_DATA_DIR", saved.c_str(), 1);
    // This folder existed before the database opened, so its mode must be left alone.
    EXPECT_EQ(modeOf(base), 0755u);  // a folder that was there keeps its mode
}

TEST(EventDatabaseTest, DamagedFileIsMovedAsideOnceAndANewDatabaseTakesItsPlace) {
    struct Case {
        const char* label;
        std::function<void(const fs::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [](const fs::path& path) {
             // A fixed seed gives the same 20000 bytes on every run.
             std::mt19937 random(7);
             std::ofstream out(path, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 20000; ++i) out.put(static_cast<char>(random()));
         }},
        {"cut in half",
         [](const fs::path& path) {
             {
                 // A real store is made first, so the file holds the store's own schema and 3000
                 // rows over many pages.
                 MivoInsightEventDatabaseImpl full(path.filename().string());
                 auto* db = static_cast<MivoInsightEventDaoImpl&>(*full.dao()).getDatabase();
                 ASSERT_EQ(sqlite3_exec(db,
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                        "INSERT INTO events (unit_id, type, name, attributes, created_at) "
                                        "SELECT i, 'view', 'home', printf('{\"k\":%d}', i), i FROM n",
                                        nullptr, nullptr, nullptr),
                           SQLITE_OK);
                 // The truncating checkpoint copies every row from the log into the main file and
                 // empties the log, so halving the file really removes data.
                 ASSERT_EQ(sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
                           SQLITE_OK);
             }
             fs::resize_file(path, fs::file_size(path) / 2);
         }},
        // Sound SQLite files that pass the quick check, but no save could ever succeed.
        {"events table of another shape",
         [](const fs::path& path) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             // A sound file whose events table has other columns passes the quick check; only the
             // column comparison finds it.
             EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE events (id INTEGER PRIMARY KEY, payload BLOB NOT NULL)",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         }},
        {"events is a view",
         [](const fs::path& path) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             // Here the name "events" belongs to a view, which the store rejects by its kind
             // before it compares any columns.
             EXPECT_EQ(sqlite3_exec(db, "CREATE VIEW events AS SELECT 1 AS id", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         }},
    };
    // The damage functions write into the data directory before any database has created it.
    ASSERT_TRUE(platform::ensureDataDirectory());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "damaged-" + std::to_string(++n) + ".db";
        const fs::path path = MivoInsightEventDatabaseImpl::pathForName(name);
        c.damage(path);
        // A failed ASSERT inside a damage function only leaves that function, so the test is
        // stopped here.
        if (::testing::Test::HasFatalFailure()) return;
        // The size taken here shows later that the file under .corrupt is the damaged file moved
        // whole.
        const auto damagedSize = fs::file_size(path);

        testing::LogCapture log;
        MivoInsightEventDatabaseImpl database(name);
        EXPECT_FALSE(database.openError());
        EXPECT_EQ(log.count("Moved the unreadable event database aside"), 1u);
        EXPECT_EQ(fs::file_size(path.string() + ".corrupt"), damagedSize);
        // The new file takes saves, and a read finds only the one event saved after the
        // replacement.
        EXPECT_EQ(database.dao()->insertEvent(event(5)).value(), "YES");
        EXPECT_EQ(database.dao()->getEventsFromDate(0, 10).value().value().size(), 1u);

        // The new file is sound: opening it again moves nothing.
        MivoInsightEventDatabaseImpl again(name);
        // The count stays at 1 because the second open finds the new file sound and moves nothing.
        EXPECT_EQ(log.count("Moved the unreadable event database aside"), 1u);
        EXPECT_EQ(again.dao()->getEventsFromDate(0, 10).value().value().size(), 1u);
    }
}


// A claims table the store cannot use (left by another version, or made by
// hand) would fail every upload for good. Claims are only leases: such a
// table is made again, and the saved events stay and can be claimed.
TEST(EventDatabaseTest, ClaimsTableOfAnotherShapeIsMadeAgainAndTheEventsStay) {
    // The first case has too few columns, the second an extra column, and the third has the kind
    // view, so it is dropped with DROP VIEW instead of DROP TABLE.
    const std::pair<const char*, const char*> cases[] = {
        {"one column", "CREATE TABLE events_claims (event_id INTEGER PRIMARY KEY)"},
        {"a fourth column that must be set",
         "CREATE TABLE events_claims (event_id INTEGER PRIMARY KEY NOT NULL, claimant INTEGER NOT NULL, "
         "claimed_at REAL NOT NULL, batch TEXT NOT NULL)"},
        {"a view", "CREATE VIEW events_claims AS SELECT 1 AS event_id, 2 AS claimant, 3.0 AS claimed_at"},
    };
    ASSERT_TRUE(platform::ensureDataDirectory());
    int n = 0;
    for (const auto& [label, create] : cases) {
        SCOPED_TRACE(label);
        const std::string name = "claims-shape-" + std::to_string(++n) + ".db";
        const fs::path path = MivoInsightEventDatabaseImpl::pathForName(name);
        {
            // The first open makes the store's schema, including its claims table; the scope
            // closes it before the file is edited directly.
            MivoInsightEventDatabaseImpl first(name);
            for (double t : {10.0, 11.0, 12.0}) ASSERT_EQ(first.dao()->insertEvent(event(t)).value(), "YES");
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The store's claims table is dropped so that the replacement can take its name.
        ASSERT_EQ(sqlite3_exec(db, "DROP TABLE events_claims", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, create, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        testing::LogCapture log;
        MivoInsightEventDatabaseImpl database(name);
        ASSERT_FALSE(database.openError());
        EXPECT_EQ(log.count("Made the event database's claims again"), 1u);
        // The events table is intact, so only the claims are rebuilt and the file stays where it
        // is.
        EXPECT_EQ(log.count("Moved the unreadable event database aside"), 0u);
        EXPECT_FALSE(fs::exists(path.string() + ".corrupt"));
        // All three events saved earlier come back claimed, which shows that the rebuilt table
        // works and that no event was lost.
        auto claimed = database.dao()->claimEventsFromDate(0, 10, 100);
        ASSERT_TRUE(claimed.value()) << claimed.error()->domain;
        EXPECT_EQ(claimed.value()->size(), 3u);
        // The release makes the three events claimable again for the second open below.
        EXPECT_EQ(database.dao()->releaseEvents(*claimed.value()).value(), "YES");
        EXPECT_EQ(database.dao()->insertEvent(event(13)).value(), "YES");

        // The table made again is the store's: opening again changes nothing.
        MivoInsightEventDatabaseImpl again(name);
        EXPECT_EQ(log.count("Made the event database's claims again"), 1u);
        // Four rows come back: the three released events plus the one saved at 13.
        EXPECT_EQ(again.dao()->claimEventsFromDate(0, 10, 100).value().value().size(), 4u);
    }
}


// A spell of saves grows the write-ahead log past the checkpoint's size (here
// one transaction of 6 MB); once a checkpoint copied it into the database, the
// log starts over and is cut back, so the disk it took is free again for the
// saves after it (on a full disk, the only space they may get).
TEST(EventDatabaseTest, TheLogGivesItsSpaceBackAfterACheckpoint) {
    ASSERT_TRUE(platform::ensureDataDirectory());
    MivoInsightEventDatabaseImpl database("log-size.db");
    ASSERT_FALSE(database.openError());
    // The raw handle lets one statement insert 6000 rows in a single transaction, which the
    // data-access object's saves do not offer.
    auto* db = static_cast<MivoInsightEventDaoImpl&>(*database.dao()).getDatabase();
    ASSERT_EQ(sqlite3_exec(db,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                           "INSERT INTO events (unit_id, type, name, attributes, created_at) "
                           "SELECT i, 'view', 'home', printf('{\"k\":\"%s\"}', hex(zeroblob(500))), 1 FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const fs::path wal = database.path().string() + "-wal";
    // Each row's attributes carry 1000 hex characters from zeroblob(500), so 6000 rows put more
    // than 6,000,000 bytes into the log.
    ASSERT_GT(fs::file_size(wal), 6'000'000u);

    // The upload's delete, then saves, as a host goes on.
    ASSERT_EQ(database.dao()->deleteEventsUntil(1).value(), "YES");
    for (double t : {10.0, 11.0}) ASSERT_EQ(database.dao()->insertEvent(event(t)).value(), "YES");
    // The commits after the checkpoint restart the log from its start, and journal_size_limit cuts
    // it to at most 1 << 20 = 1,048,576 bytes.
    EXPECT_LE(fs::file_size(wal), static_cast<std::uintmax_t>(MivoInsightEventDatabaseImpl::kJournalSizeLimitBytes));
    EXPECT_EQ(database.dao()->getEventsFromDate(0, 10).value().value().size(), 2u);
}

}  // namespace
}  // namespace velotra
