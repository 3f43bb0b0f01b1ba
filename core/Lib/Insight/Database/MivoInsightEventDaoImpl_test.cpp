/*
 * Tests the event DAO against real SQLite files in the data directory. Each DaoTest case opens a
 * new file through MivoInsightEventDatabaseImpl and takes its DAO. The `sql` helper, or a second
 * connection opened on the same path, changes rows without going through the DAO. This checks that
 * the DAO's in-memory row count and oldest-row time still follow the table. The cases cover the
 * open settings, round trips, window bounds and order, deletes by id and by age, 64-bit ids,
 * failing reads, concurrent writers, claims across connections and a failed open. A last test
 * checks that TurnMutex hands the lock to a waiting thread first.
 */
#include <velotra/core/Lib/Insight/Database/MivoInsightEventDaoImpl.h>

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h>
#include <velotra/core/Lib/Insight/Database/MivoInsightRawDatabase.h>
#include <velotra/platform/Foundation/Paths.h>
#include <velotra/testing/InsightTestSupport.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

namespace velotra {
namespace {

using Entities = MivoInsightEventDao::Entities;

// Passes identifier 0; RowsRoundTripWhole shows that stored rows get ids 1, 2, ... in insert
// order.
MivoInsightEventEntity row(double createdAt, std::optional<std::string> type = "t",
                           std::optional<std::string> name = "n", std::optional<std::string> attributes = std::nullopt,
                           std::int64_t unitId = 7) {
    return MivoInsightEventEntity(0, unitId, std::move(type), std::move(name), std::move(attributes), createdAt);
}

class DaoTest : public ::testing::Test {
protected:
    // The static counter gives each test its own file name within a run (dao-1.db, dao-2.db, ...),
    // so no test sees rows that another test wrote.
    void SetUp() override {
        static int n = 0;
        name_ = "dao-" + std::to_string(++n) + ".db";
        db_ = std::make_shared<MivoInsightEventDatabaseImpl>(name_);
        dao_ = std::static_pointer_cast<MivoInsightEventDaoImpl>(db_->dao());
        ASSERT_NE(dao_->getDatabase(), nullptr);
    }

    // Runs SQL on the DAO's own connection but outside the DAO, so the DAO can only notice it
    // through the connection's change counter. A failed ASSERT here returns only from this helper.
    void sql(const std::string& statement) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(dao_->getDatabase(), statement.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
    }

    // Every row, newest first. The -1e18 lower bound is below any stored time, and the limit 1 <<
    // 30 is far above any row count used here. The second value() throws if the read failed.
    Entities all() { return dao_->getEventsFromDate(-1e18, 1 << 30).value().value(); }

    std::string name_;
    std::shared_ptr<MivoInsightEventDatabaseImpl> db_;
    std::shared_ptr<MivoInsightEventDaoImpl> dao_;
};

TEST_F(DaoTest, OpensTheNamedFileInTheDataDirectoryWithSchemaAndDurableJournal) {
    EXPECT_EQ(db_->path(), platform::dataDirectory() / name_);
    EXPECT_TRUE(std::filesystem::exists(db_->path()));
    sqlite3* db = dao_->getDatabase();
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // The header says the save path depends on WAL and FULL synchronous; both are read back from
    // the live connection.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA synchronous", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 2);  // FULL
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE name = 'created_at_index'", -1, &s,
                                 nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
    sqlite3_finalize(s);
}

TEST_F(DaoTest, NameIsOneEncodedFileNameInsideTheDataDirectory) {
    // A name containing path separators and parent steps must still land directly in the data
    // directory, as a single encoded file name.
    MivoInsightEventDatabaseImpl other("../../escape/x.db");
    EXPECT_EQ(other.path().parent_path(), platform::dataDirectory());
    EXPECT_EQ(other.path().filename().string(), platform::encodeFileName("../../escape/x.db"));
    EXPECT_FALSE(other.openError());
}

TEST_F(DaoTest, RowsRoundTripWhole) {
    const std::string nonAscii = "클릭 \xF0\x9F\x98\x80 ü";
    const std::string withNul("a\0b", 3);
    const Entities in = {
        row(100, "t", "n", R"({"k":1})", 1),
        row(101, std::nullopt, std::nullopt, std::nullopt, -5),
        row(102, "", "", "", 0),  // empty attributes store NULL
        row(103, nonAscii, nonAscii, "{\"v\":\"" + nonAscii + "\"}", 9007199254740993LL),
        row(104, withNul, "x", std::nullopt, 3),
    };
    // Success is reported as the string "YES", which the other tests also compare against.
    for (const auto& e : in) ASSERT_EQ(dao_->insertEvent(e).value(), "YES");
    Entities out = all();
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // all() returns rows newest first, so counting from the end lines `out` up with `in`. The
        // expected id i + 1 checks that ids follow insert order.
        const auto& got = out[in.size() - 1 - i];  // highest id first
        const auto& want = in[i];
        EXPECT_EQ(got.identifier(), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(got.unitId(), want.unitId());
        EXPECT_EQ(got.type(), want.type());
        EXPECT_EQ(got.name(), want.name());
        // Empty attributes come back as no value, while empty type and name come back as empty
        // strings. The embedded NUL in row 104 must survive, so text is stored with its full
        // length.
        EXPECT_EQ(got.attributes(), want.attributes() && !want.attributes()->empty() ? want.attributes()
                                                                                     : std::nullopt);
        EXPECT_EQ(got.createdAt(), want.createdAt());
    }
}

TEST_F(DaoTest, InsertEventsClearsBindingsBetweenRows) {
    // The second row has no attributes. out[0] is that row (newest first), and it must read back
    // as null rather than keep the first row's JSON in the reused insert statement.
    ASSERT_EQ(dao_->insertEvents({row(1, "a", "a", R"({"x":1})"), row(2, "b", "b")}).value(), "YES");
    Entities out = all();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].attributes(), std::nullopt);
    EXPECT_EQ(out[1].attributes(), R"({"x":1})");
}

TEST_F(DaoTest, WindowIsStrictAndLimitedNewestFirst) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(dao_->insertEvent(row(100 + i)).value());
    // Rows 100..109: with limit 3 the window is taken from the newest end (109, 108, 107), not
    // from just above 104.
    auto from = dao_->getEventsFromDate(104, 3).value().value();
    ASSERT_EQ(from.size(), 3u);
    EXPECT_EQ(from[0].createdAt(), 109);
    EXPECT_EQ(from[2].createdAt(), 107);
    EXPECT_EQ(dao_->getEventsFromDate(104, 100).value()->size(), 5u);  // 105..109, not 104
    auto to = dao_->getEventsToDate(102, 100).value().value();
    ASSERT_EQ(to.size(), 2u);  // 100, 101
    EXPECT_EQ(to[0].createdAt(), 101);
    // countEvents caps at its argument: 10 rows with atMost 3 give 3.
    EXPECT_EQ(dao_->countEvents(3).value(), 3);
    EXPECT_EQ(dao_->countEvents(100).value(), 10);
}

TEST_F(DaoTest, StoredCountFollowsEveryChange) {
    // The count is kept in memory; each step changes the table another way.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(dao_->insertEvent(row(100 + i)).value());
    EXPECT_EQ(dao_->countEvents(100).value(), 5);
    // Trace: rows 100..104 have ids 1..5. This purge removes ids 1..3, leaving ids 4 and 5, so the
    // count is 2.
    ASSERT_TRUE(dao_->deleteEventsUntil(102).value());  // 100, 101, 102
    EXPECT_EQ(dao_->countEvents(100).value(), 2);
    // Only id 4 exists, so the kept count must drop by the rows actually deleted (1), not by the
    // list length (2).
    ASSERT_TRUE(dao_->deleteEvents({MivoInsightEventEntity(4, 0, {}, {}, {}, 0),
                                    MivoInsightEventEntity(99, 0, {}, {}, {}, 0)})
                    .value());  // one of them is there
    EXPECT_EQ(dao_->countEvents(100).value(), 1);
    ASSERT_TRUE(dao_->insertEvents({row(200), row(201)}).value());
    EXPECT_EQ(dao_->countEvents(100).value(), 3);
    EXPECT_EQ(dao_->countEvents(2).value(), 2);  // capped

    // A statement of someone else on this connection, then one on another connection.
    sql("INSERT INTO events (unit_id, created_at) VALUES (1, 300), (1, 301)");
    EXPECT_EQ(dao_->countEvents(100).value(), 5);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_->path().c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 5000);
    // A second connection does not move this connection's change counter. The count is corrected
    // only after the window load at the next line recounts.
    ASSERT_EQ(sqlite3_exec(other, "DELETE FROM events WHERE created_at >= 300", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_EQ(all().size(), 3u);  // a window load takes the other connection's change in
    EXPECT_EQ(dao_->countEvents(100).value(), 3);
    ASSERT_TRUE(dao_->insertEvent(row(400)).value());
    EXPECT_EQ(dao_->countEvents(100).value(), 4);
}

// The purge by age skips its statement while the oldest stored row is known
// to be newer; every way a row older than that can come in (this object's
// insert, another statement on the connection, another connection, rows that
// were there when the store was opened) still has it purged.
TEST_F(DaoTest, PurgeDeletesEveryExpiredRowHoweverItCameIn) {
    // Each case brings in a row at 50 after the DAO knows that the oldest stored row is 200. The
    // final purge must still run and remove it.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"this object's insert", [this] { ASSERT_TRUE(dao_->insertEvents({row(50)}).value()); }},
        {"another statement on the connection",
         [this] { sql("INSERT INTO events (unit_id, created_at) VALUES (1, 50)"); }},
        {"another connection, then a window load",
         [this] {
             sqlite3* other = nullptr;
             ASSERT_EQ(sqlite3_open(db_->path().c_str(), &other), SQLITE_OK);
             sqlite3_busy_timeout(other, 5000);
             EXPECT_EQ(sqlite3_exec(other, "INSERT INTO events (unit_id, created_at) VALUES (1, 50)", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(other);
             // The result is ignored; the load is there only so that the DAO takes in the other
             // connection's row.
             dao_->getEventsFromDate(0, 10);
         }},
        {"another connection, then a claim",
         [this] {
             sqlite3* other = nullptr;
             ASSERT_EQ(sqlite3_open(db_->path().c_str(), &other), SQLITE_OK);
             sqlite3_busy_timeout(other, 5000);
             EXPECT_EQ(sqlite3_exec(other, "INSERT INTO events (unit_id, created_at) VALUES (1, 50)", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(other);
             auto claimed = dao_->claimEventsFromDate(0, 10, 1000);
             ASSERT_TRUE(claimed.value());
             // Releasing the claim leaves no claims behind for the next case.
             ASSERT_TRUE(dao_->releaseEvents(*claimed.value()).value());
         }},
    };
    for (const auto& [label, bringOldRow] : cases) {
        SCOPED_TRACE(label);
        // A statement from outside the DAO, so the kept count and oldest time are no longer
        // trusted. The first purge after it runs and reads the oldest row anew.
        sql("DELETE FROM events");
        ASSERT_TRUE(dao_->insertEvent(row(200)).value());
        ASSERT_TRUE(dao_->deleteEventsUntil(100).value());  // ran: the oldest is now known (200)
        ASSERT_TRUE(dao_->deleteEventsUntil(100).value());  // skipped
        bringOldRow();
        // An ASSERT inside a lambda only leaves the lambda, so a fatal failure there has to be
        // checked here.
        if (HasFatalFailure()) return;
        ASSERT_EQ(dao_->deleteEventsUntil(100).value(), "YES");
        Entities left = all();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].createdAt(), 200);
        EXPECT_EQ(dao_->countEvents(100).value(), 1);
    }
    // Rows already in the file when the store opens.
    sql("INSERT INTO events (unit_id, created_at) VALUES (1, 50)");
    // A new store on the same file starts with no known oldest time, so its first purge runs and
    // finds the row at 50. Only the row at 200 remains.
    MivoInsightEventDatabaseImpl reopened(name_);
    ASSERT_EQ(reopened.dao()->deleteEventsUntil(100).value(), "YES");
    EXPECT_EQ(reopened.dao()->getEventsFromDate(-1, 10).value().value().size(), 1u);
}

TEST_F(DaoTest, DeleteUntilIsInclusiveToTheFraction) {
    // deleteEventsUntil(100.25) removes 99.5, 100.0 and 100.25 because the bound is inclusive. It
    // keeps 100.2500001 and 101, so created_at is compared at its full fraction.
    for (double t : {99.5, 100.0, 100.25, 100.2500001, 101.0}) ASSERT_TRUE(dao_->insertEvent(row(t)).value());
    ASSERT_EQ(dao_->deleteEventsUntil(100.25).value(), "YES");
    Entities left = all();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].createdAt(), 100.2500001);
}

TEST_F(DaoTest, DeleteByIdsBindsEveryIdAndHandlesEmptyAndLongLists) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(dao_->insertEvent(row(100 + i)).value());
    // An empty id list succeeds and deletes nothing. After an open failure it fails instead, as
    // tested below.
    EXPECT_EQ(dao_->deleteEvents({}).value(), "YES");
    EXPECT_EQ(all().size(), 5u);

    Entities some = all();
    // Newest first, some[0] is id 5 and some[2] is id 3, which leaves ids 4, 2 and 1.
    ASSERT_EQ(dao_->deleteEvents({some[0], some[2]}).value(), "YES");
    Entities left = all();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].identifier(), 4);
    EXPECT_EQ(left[1].identifier(), 2);

    // Longer than a statement's parameter list.
    Entities many;
    // Most of these ids no longer exist. Every remaining row must still be deleted, however the
    // ids are split into statements.
    for (std::int64_t id = 1; id <= 2500; ++id) many.emplace_back(id, 0, "t", "n", std::nullopt, 0.0);
    ASSERT_EQ(dao_->deleteEvents(many).value(), "YES");
    EXPECT_TRUE(all().empty());
}

TEST_F(DaoTest, RowIdsAre64Bit) {
    ASSERT_TRUE(dao_->insertEvent(row(1)).value());
    // Raising the AUTOINCREMENT sequence makes the next id 5000000001, past 32 bits. Reading that
    // id back and deleting by it both need 64-bit binding.
    sql("UPDATE sqlite_sequence SET seq = 5000000000 WHERE name = 'events'");
    ASSERT_TRUE(dao_->insertEvent(row(2)).value());
    Entities out = all();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].identifier(), 5000000001LL);
    ASSERT_EQ(dao_->deleteEvents({out[0]}).value(), "YES");
    EXPECT_EQ(all().size(), 1u);
}

// A read that meets an error after some rows fails as a whole.
TEST_F(DaoTest, SelectFailingPartWayFails) {
    // boom fails on id 3. The view below puts it in front of every id that the DAO's window select
    // reads.
    sqlite3_create_function(
        dao_->getDatabase(), "boom", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            if (sqlite3_value_int64(argv[0]) == 3)
                sqlite3_result_error(ctx, "row 3 is unreadable", -1);
            else
                sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        },
        nullptr, nullptr);
    sql("ALTER TABLE events RENAME TO stored");
    sql("CREATE VIEW events AS SELECT boom(id) AS id, unit_id, type, name, attributes, created_at FROM stored");
    sql("INSERT INTO stored (unit_id, type, name, created_at) VALUES (1,'t','n',100),(1,'t','n',101),"
        "(1,'t','n',102),(1,'t','n',103),(1,'t','n',104)");
    auto result = dao_->getEventsFromDate(0, 999);
    // Newest first, rows 5 and 4 read fine and row 3 fails. The whole read must fail, with
    // SQLite's message as the domain and code 0.
    EXPECT_FALSE(result.value());
    ASSERT_TRUE(result.error());
    EXPECT_EQ(result.error()->domain, "row 3 is unreadable");
    EXPECT_EQ(result.error()->code, 0);
}

TEST_F(DaoTest, ConcurrentInsertsAreAllStored) {
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // Four threads share one DAO and connection, mixing inserts with a window read every tenth
    // insert. All 200 rows must be stored with no failure.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                if (!dao_->insertEvent(row(1000 + i, "t" + std::to_string(t))).value()) ++failures;
                if (i % 10 == 0 && !dao_->getEventsFromDate(0, 999).value()) ++failures;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(all().size(), static_cast<std::size_t>(kThreads * kEach));
}

std::vector<std::int64_t> ids(const platform::Signal<Entities>& rows) {
    std::vector<std::int64_t> out;
    // A failed claim gives an empty list, so comparisons against expected ids fail cleanly.
    for (const auto& e : rows.value().value_or(Entities{})) out.push_back(e.identifier());
    return out;
}

// Two connections on one file stand for two processes of one app.
TEST_F(DaoTest, ClaimsKeepConnectionsApartUntilReleasedDeletedOrLapsed) {
    // Six rows with the same created_at get ids 1..6, and claims hand them out newest id first.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(dao_->insertEvent(row(100)).value());
    MivoInsightEventDatabaseImpl second(name_);
    auto other = second.dao();

    EXPECT_EQ(ids(dao_->claimEventsFromDate(0, 2, 1000)), (std::vector<std::int64_t>{6, 5}));
    EXPECT_EQ(ids(other->claimEventsFromDate(0, 999, 1000)), (std::vector<std::int64_t>{4, 3, 2, 1}));
    // Everything in the window is held elsewhere: the claim says so.
    auto none = dao_->claimEventsFromDate(0, 999, 1000);
    ASSERT_TRUE(none.error());
    EXPECT_EQ(none.error()->domain, "Every waiting event is claimed by another upload.");

    // Only the holder releases its claims, and its own live claims hold it off too.
    ASSERT_TRUE(dao_->releaseEvents({MivoInsightEventEntity(4, 0, {}, {}, {}, 0)}).value());
    EXPECT_TRUE(dao_->claimEventsFromDate(0, 999, 1000).error());
    ASSERT_TRUE(other->releaseEvents({MivoInsightEventEntity(4, 0, {}, {}, {}, 0)}).value());
    ASSERT_TRUE(dao_->deleteEvents({MivoInsightEventEntity(6, 0, {}, {}, {}, 0)}).value());
    // 6 is deleted, 4 has been released by its holder, and 5 is still held by this DAO, so only 4
    // is claimed.
    EXPECT_EQ(ids(dao_->claimEventsFromDate(0, 999, 1000)), (std::vector<std::int64_t>{4}));

    // A holder that never comes back loses its claims once they lapse.
    const double lapsed = 1000 + MivoInsightEventDao::kClaimLifetimeSeconds;
    // At lapsed - 1 every row is still held: 5 and 4 by dao_, 3..1 by `other` itself. At exactly
    // claim time plus kClaimLifetimeSeconds all claims have lapsed.
    EXPECT_TRUE(other->claimEventsFromDate(0, 999, lapsed - 1).error());
    EXPECT_EQ(ids(other->claimEventsFromDate(0, 999, lapsed)), (std::vector<std::int64_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(all().size(), 5u);  // claims never touch the rows
}

TEST_F(DaoTest, ConnectionsClaimingAtOnceNeverTakeTheSameRow) {
    testing::fillEvents(*dao_, 1200, 100);
    MivoInsightEventDatabaseImpl second(name_);
    std::shared_ptr<MivoInsightEventDao> daos[] = {dao_, second.dao()};
    std::vector<std::int64_t> taken[2];
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            // Claim, "upload", delete, as a sync does, until the window is empty.
            for (;;) {
                // Both connections claim batches of 50 from the same 1200 rows. The only error
                // allowed is "claimed by another upload", which is retried after a yield; an empty
                // batch means the window is empty.
                auto claimed = daos[t]->claimEventsFromDate(0, 50, 1000);
                if (claimed.error()) {
                    if (claimed.error()->domain.find("another upload") == std::string::npos) ++failures;
                    std::this_thread::yield();
                    continue;
                }
                const Entities rows = *claimed.value();
                if (rows.empty()) return;
                for (const auto& e : rows) taken[t].push_back(e.identifier());
                if (!daos[t]->deleteEvents(rows).value()) ++failures;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    std::set<std::int64_t> unique(taken[0].begin(), taken[0].end());
    unique.insert(taken[1].begin(), taken[1].end());
    // Every row is taken once in total and no id appears in both lists, so the two claimants never
    // got the same row.
    EXPECT_EQ(taken[0].size() + taken[1].size(), 1200u);
    EXPECT_EQ(unique.size(), 1200u);
}

TEST(DaoOpenFailure, EveryOperationFailsAndNothingIsWritten) {
    auto blocker = testing::tempDirectory() / "not-a-directory";
    // A plain file stands where the data directory's parent would be, so the directory cannot be
    // created and the open fails.
    std::ofstream(blocker) << "x";
    const std::string saved = std::getenv("VELOTRA_DATA_DIR");
    ::setenv("VELOTRA_DATA_DIR", (blocker / "data").c_str(), 1);
    testing::LogCapture log;
    MivoInsightEventDatabaseImpl db("events.db");
    ::setenv("VELOTRA_DATA_DIR", saved.c_str(), 1);

    EXPECT_FALSE(db.rawDatabase());
    ASSERT_TRUE(db.openError());
    EXPECT_TRUE(log.contains("Fail to open database"));
    // No table creation is attempted after the failed open.
    EXPECT_FALSE(log.contains("create table"));
    auto dao = db.dao();
    auto insert = dao->insertEvent(row(1));
    ASSERT_TRUE(insert.error());
    // Every operation fails with code 0 and a non-empty message, even deleteEvents with an empty
    // list.
    EXPECT_EQ(insert.error()->code, 0);
    EXPECT_FALSE(insert.error()->domain.empty());
    EXPECT_TRUE(dao->getEventsFromDate(0, 10).error());
    EXPECT_TRUE(dao->deleteEvents({}).error());
    EXPECT_TRUE(dao->deleteEventsUntil(0).error());
    EXPECT_TRUE(dao->countEvents(10).error());
}

}  // namespace
}  // namespace velotra

TEST(TurnMutexTest, AWaitingThreadGoesBeforeTheHolderTakesTheLockAgain) {
    velotra::TurnMutex mutex;
    std::vector<std::string> order;
    mutex.lock();
    std::thread waiter([&] {
        mutex.lock();
        order.push_back("waiter");
        mutex.unlock();
    });
    while (mutex.waiting() == 0) std::this_thread::yield();
    mutex.unlock();
    mutex.lock();  // a plain mutex lets its holder in again at once
    order.push_back("holder");
    mutex.unlock();
    waiter.join();
    // The holder unlocks and at once locks again, yet the waiter must get the lock first.
    EXPECT_EQ(order, (std::vector<std::string>{"waiter", "holder"}));
}
