/*
 * Tests the local source against a real database file under a manual clock. They check the one-day
 * window and purge boundary, the 999-row load cap and its newest-first order, exact deletes, and
 * that a failed purge is logged without changing a save's answer.
 */
#include <velotra/core/Lib/Insight/Data/MivoInsightEventLocalDataSource.h>

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h>
#include <velotra/testing/InsightTestSupport.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

class LocalDataSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = testing::installManualClock();
        // The counter gives each test its own file (local-1.db, local-2.db and so on), so rows
        // never carry over between tests.
        static int n = 0;
        database_ = std::make_shared<MivoInsightEventDatabaseImpl>("local-" + std::to_string(++n) + ".db");
        local_ = std::make_shared<MivoInsightEventLocalDataSource>(database_->dao());
        // The clock is manual, so now_ stays valid until a test calls advanceSeconds.
        now_ = clock_->secondsSince1970();
    }

    MivoInsightEventDTO dto(double createdAt, std::string type = "t") {
        return MivoInsightEventDTO(0, 1, std::move(type), "n", std::nullopt, createdAt);
    }
    std::vector<MivoInsightEventDTO> all() {
        // Reads every stored row, whatever its age, by starting far in the past with a huge limit,
        // and skips the source's window and cap.
        return database_->dao()->getEventsFromDate(-1e18, 1 << 30).map([](const auto& rows) {
            std::vector<MivoInsightEventDTO> out;
            for (const auto& r : rows) out.emplace_back(r.identifier(), r.unitId(), r.type(), r.name(), r.attributes(), r.createdAt());
            return out;
        }).value().value();
    }

    std::shared_ptr<platform::ManualClock> clock_;
    std::shared_ptr<MivoInsightEventDatabaseImpl> database_;
    std::shared_ptr<MivoInsightEventLocalDataSource> local_;
    double now_ = 0;
};

TEST_F(LocalDataSourceTest, OneDayWindowAndPurgeMeetAtTheExactBoundary) {
    // The first row is exactly a day old; the save that follows purges it, because the purge
    // includes the boundary.
    ASSERT_EQ(local_->saveEvent(dto(now_ - 86400.0, "expired")).value(), "YES");
    ASSERT_EQ(local_->saveEvent(dto(now_ - 86399.0, "recent")).value(), "YES");
    // The row exactly a day old was purged by the save after it.
    auto rows = all();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type(), "recent");

    // Inserted through the DAO directly, so no purge runs and the day-old row stays stored.
    velotra::testing::fillEvents(*database_->dao(), 1, now_ - 86400.0, "boundary");
    auto loaded = local_->loadEvents().value().value();
    ASSERT_EQ(loaded.size(), 1u);  // outside the window...
    EXPECT_EQ(loaded[0].type(), "recent");
    EXPECT_EQ(all().size(), 2u);   // ...but still stored until the next save
    // After one more second, "recent" is 86400 seconds old, so the next save's purge removes it
    // along with "boundary".
    testing::advanceSeconds(1);    // "recent" is now exactly a day old too
    ASSERT_EQ(local_->saveEvent(dto(clock_->secondsSince1970(), "new")).value(), "YES");
    rows = all();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type(), "new");
}

TEST_F(LocalDataSourceTest, LoadGivesTheNewest999) {
    // Inserts ids 1 to 1005. Newest first, the 999 kept run from 1005 down to 7, and ids 1 to 6
    // fall past the cap.
    velotra::testing::fillEvents(*database_->dao(), 1005, now_);
    auto loaded = local_->loadEvents().value().value();
    ASSERT_EQ(loaded.size(), 999u);
    EXPECT_EQ(loaded.front().identifier(), 1005);
    EXPECT_EQ(loaded.back().identifier(), 7);
    EXPECT_EQ(local_->countEvents(200).value(), 200);
    EXPECT_EQ(local_->countEvents(5000).value(), 999);
}

TEST_F(LocalDataSourceTest, DeleteRemovesExactlyTheGivenRows) {
    // Three saves give ids 1, 2 and 3. They load as 3, 2, 1, so loaded[1] is id 2.
    for (int i = 0; i < 3; ++i) local_->saveEvent(dto(now_));
    auto loaded = local_->loadEvents().value().value();
    ASSERT_EQ(local_->deleteEvents({loaded[1]}).value(), "YES");
    auto left = local_->loadEvents().value().value();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].identifier(), 3);
    EXPECT_EQ(left[1].identifier(), 1);
    EXPECT_EQ(local_->deleteEvents({}).value(), "YES");
    // Deleting a row that is already gone still answers "YES".
    EXPECT_EQ(local_->deleteEvents({loaded[1]}).value(), "YES");  // already gone
}

TEST_F(LocalDataSourceTest, FailedPurgeIsLoggedAndTheSaveKeepsItsAnswer) {
    testing::LogCapture log;
    // The trigger makes every delete on the table abort with the message "kept", so the purge
    // after the next save fails.
    ASSERT_EQ(sqlite3_exec(static_cast<MivoInsightEventDaoImpl&>(*database_->dao()).getDatabase(),
                           "CREATE TRIGGER no_delete BEFORE DELETE ON events BEGIN SELECT RAISE(ABORT, 'kept'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // 90000 seconds is older than the window, so the purge would remove this row if deletes
    // worked.
    velotra::testing::fillEvents(*database_->dao(), 1, now_ - 90000.0);
    EXPECT_EQ(local_->saveEvent(dto(now_)).value(), "YES");
    EXPECT_TRUE(log.contains("kept"));
    // Both the old row and the new one survive, which shows the purge failed while the save still
    // answered "YES".
    EXPECT_EQ(all().size(), 2u);
}

}  // namespace
}  // namespace velotra
