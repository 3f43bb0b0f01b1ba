#include <velotra/core/Lib/Insight/Data/MivoInsightEventRepositoryImpl.h>

#include <velotra/core/Lib/Insight/Data/MivoInsightEventLocalDataSource.h>
#include <velotra/core/Lib/Insight/Data/MivoInsightEventRemoteDataSource.h>
#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfoHolder.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightGetAppInfoUseCase.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightRetryDelay.h>
#include <velotra/testing/InsightTestSupport.h>
#include <velotra/core/Lib/Insight/MivoInsightConfig.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/core/Utils/VLTLog.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sqlite3.h>
#include <thread>

namespace velotra {
namespace {

using velotra::testing::FakeAppInfoRepository;
using velotra::testing::FakeServiceApi;

Json appInfoJson(double period, Json filter = Json::array()) {
    return Json{{"event_api_key", "key-1"},
                {"event_type_filter", std::move(filter)},
                {"event_period", period},
                {"event_app_id", "321abc"},
                {"event_guid", "guid-9"}};
}

class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = testing::installManualClock();
        static int n = 0;
        name_ = "repo-" + std::to_string(++n) + ".db";
        database_ = std::make_shared<MivoInsightEventDatabaseImpl>(name_);
        local_ = std::make_shared<MivoInsightEventLocalDataSource>(database_->dao());
    }

    // Replies still held are failed, so no upload keeps its repository alive.
    void TearDown() override {
        if (api_)
            for (auto& call : api_->calls()) call.reply.fail(platform::Error("test over", 0));
    }

    void build(std::optional<Json> appInfo) {
        appInfoSource_ = std::make_shared<FakeAppInfoRepository>();
        appInfoSource_->reply = std::move(appInfo);
        holder_ = std::make_shared<MivoInsightAppInfoHolder>(
            std::make_shared<MivoInsightGetAppInfoUseCase>(appInfoSource_), "5");
        api_ = std::make_shared<FakeServiceApi>();
        auto config = MivoInsightConfig::config(42, "5", "unused");
        remote_ = std::make_shared<MivoInsightEventRemoteDataSource>(api_, holder_, config);
        repository_ = std::make_shared<MivoInsightEventRepositoryImpl>(local_, remote_, holder_);
    }

    // A save, and the sync work it started: loads, uploads and deletes run on
    // the background queue.
    platform::Signal<std::string> save(const std::string& type = "click") {
        auto now = std::chrono::duration_cast<std::chrono::seconds>(clock_->now().time_since_epoch()).count();
        auto saved = repository_->saveEvent(MivoInsightEvent("5", type, "name", std::nullopt, now));
        settle();
        return saved;
    }

    // Moves the clock, firing due syncs, and lets their work finish.
    static void advance(double seconds) {
        testing::advanceSeconds(seconds);
        settle();
    }

    static void settle() { platform::BackgroundQueue::shared().drain(); }

    std::size_t stored() { return local_->loadEvents().value().value().size(); }

    // Every row in the table, beyond the load window's limit.
    std::int64_t rows() {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(static_cast<MivoInsightEventDaoImpl&>(*database_->dao()).getDatabase(),
                           "SELECT COUNT(*) FROM events", -1, &s, nullptr);
        std::int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    }

    double elapsed() const { return clock_->secondsSince1970() - 1767225600.0; }

    // Saves one event every `step` seconds until `until` (seconds since the
    // test began), calling `afterEach` after every save and every step.
    int saveEvery(double step, double until, const std::function<void()>& afterEach) {
        int saves = 0;
        while (elapsed() < until - 1e-9) {
            save();
            ++saves;
            afterEach();
            advance(step);
            afterEach();
        }
        return saves;
    }

    std::shared_ptr<platform::ManualClock> clock_;
    std::string name_;
    std::shared_ptr<MivoInsightEventDatabaseImpl> database_;
    std::shared_ptr<MivoInsightEventLocalDataSource> local_;
    std::shared_ptr<FakeAppInfoRepository> appInfoSource_;
    std::shared_ptr<MivoInsightAppInfoHolder> holder_;
    std::shared_ptr<FakeServiceApi> api_;
    std::shared_ptr<MivoInsightEventRemoteDataSource> remote_;
    std::shared_ptr<MivoInsightEventRepositoryImpl> repository_;
};

TEST_F(RepositoryTest, DelayedSyncFollowsTheEventPeriod) {
    struct Case {
        std::optional<double> period;
        double delay;
    };
    for (Case c : {Case{600, 10}, Case{std::nullopt, 10}, Case{900, 15}, Case{59, 0}, Case{-120, 0}}) {
        SCOPED_TRACE(c.period ? std::to_string(*c.period) : "no app info");
        TearDown();
        testing::resetProcess();
        SetUp();
        build(c.period ? std::optional<Json>(appInfoJson(*c.period)) : std::nullopt);
        ASSERT_EQ(save().value(), "YES");
        EXPECT_TRUE(repository_->hasPendingSync());
        EXPECT_EQ(repository_->syncDelaySeconds(), c.delay);
        if (c.delay > 0) {
            advance(c.delay - 0.001);
            EXPECT_EQ(api_->count(), 0u);
            EXPECT_TRUE(repository_->hasPendingSync());
        }
        advance(c.delay > 0 ? 0.001 : 0);
        EXPECT_FALSE(repository_->hasPendingSync());
        // Without app info nothing is sent; with it, the window goes out.
        EXPECT_EQ(api_->count(), c.period ? 1u : 0u);
    }
}

TEST_F(RepositoryTest, UploadSendsTheWindowAndDeletesItOnAnyAnswer) {
    build(appInfoJson(600));
    save("a");
    save("b");
    advance(10);
    ASSERT_EQ(api_->count(), 1u);
    auto call = api_->last();
    EXPECT_EQ(call.apiKey, "key-1");
    EXPECT_EQ(call.request.version(), 42);
    EXPECT_EQ(call.request.guid(), "guid-9");
    EXPECT_EQ(call.request.appId, 321);
    EXPECT_EQ(call.request.timestamp(), 1767225610);
    ASSERT_EQ(call.request.events->size(), 2u);
    EXPECT_EQ((*call.request.events)[0]["type"], "b");  // newest first
    EXPECT_EQ((*call.request.events)[0]["unit_id"], 5);
    EXPECT_EQ((*call.request.events)[0]["created_at"], 1767225600);
    EXPECT_FALSE((*call.request.events)[0].contains("attributes"));

    // Any result text but "Success" still deletes the batch and keeps the filter.
    holder_->appInfo()->replaceEventTypeFilter({"kept"});
    call.reply.sendValue(MivoInsightSaveEventResponse(Json{{"result", "Fail"}, {"event_type_filter", {"x"}}}));
    settle();
    EXPECT_EQ(stored(), 0u);
    EXPECT_EQ(*holder_->appInfo()->eventTypeFilter(), std::vector<std::string>{"kept"});
    EXPECT_FALSE(repository_->isUploading());
}

// Loading the window and building the upload take longer than a frame with
// 999 events: neither runs on the main thread, whether the delayed sync or the
// 200-event check starts the sync.
TEST_F(RepositoryTest, SyncWorkRunsOffTheMainThread) {
    build(appInfoJson(600));
    velotra::testing::fillEvents(*database_->dao(), 998, clock_->secondsSince1970());
    save("late");  // schedules the delayed sync
    advance(10);   // which fires on the main thread
    ASSERT_EQ(api_->count(), 1u);
    EXPECT_FALSE(api_->last().onMainThread);
    EXPECT_EQ(api_->eventsIn(0), 999u);
    api_->last().reply.sendValue(FakeServiceApi::success());
    settle();
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(repository_->isUploading());

    velotra::testing::fillEvents(*database_->dao(), 199, clock_->secondsSince1970());
    save();  // a new delayed sync
    save();  // 201 waiting: syncs at once
    ASSERT_EQ(api_->count(), 2u);
    EXPECT_FALSE(api_->last().onMainThread);
}

TEST_F(RepositoryTest, FilteredTypesAreNeitherStoredNorSyncedUntilAnUploadClearsTheFilter) {
    build(appInfoJson(600, {"hidden", 7}));
    EXPECT_EQ(*holder_->appInfo()->eventTypeFilter(), std::vector<std::string>{"hidden"});  // non-text dropped
    auto dropped = save("hidden");
    EXPECT_TRUE(dropped.isSettled());
    EXPECT_FALSE(dropped.value());
    EXPECT_FALSE(dropped.error());
    EXPECT_EQ(stored(), 0u);
    EXPECT_FALSE(repository_->hasPendingSync());

    save("shown");
    advance(10);
    ASSERT_EQ(api_->count(), 1u);
    api_->last().reply.sendValue(FakeServiceApi::success(Json::array()));
    settle();
    EXPECT_TRUE(holder_->appInfo()->eventTypeFilter()->empty());
    ASSERT_EQ(save("hidden").value(), "YES");
    EXPECT_EQ(stored(), 1u);
}

TEST_F(RepositoryTest, TwoHundredWaitingEventsSyncAtOnceAndCancelTheDelay) {
    build(appInfoJson(600));
    save();  // schedules the delayed sync
    velotra::testing::fillEvents(*database_->dao(), 197, clock_->secondsSince1970());
    save();  // 199 waiting
    EXPECT_EQ(api_->count(), 0u);
    EXPECT_TRUE(repository_->hasPendingSync());
    save();  // 200
    ASSERT_EQ(api_->count(), 1u);
    EXPECT_EQ(api_->eventsIn(0), 200u);
    EXPECT_FALSE(repository_->hasPendingSync());
    advance(60);
    EXPECT_EQ(api_->count(), 1u);  // the delayed sync was cancelled
}

TEST_F(RepositoryTest, FailedUploadKeepsRowsAndTheNextSyncSendsThem) {
    build(appInfoJson(600));
    save("first");
    advance(10);
    ASSERT_EQ(api_->count(), 1u);
    api_->last().reply.fail(platform::Error("timed out", -1001));
    settle();
    EXPECT_EQ(stored(), 1u);
    EXPECT_FALSE(repository_->isUploading());

    save("second");  // a new delayed sync
    advance(10);
    ASSERT_EQ(api_->count(), 2u);
    EXPECT_EQ(api_->eventsIn(1), 2u);
    api_->last().reply.sendValue(FakeServiceApi::success());
    settle();
    EXPECT_EQ(stored(), 0u);
}

TEST_F(RepositoryTest, UnreachableUploadBacksOffDoublingUntilTheServiceAnswers) {
    build(appInfoJson(600));  // normal delay 10 s
    velotra::testing::fillEvents(*database_->dao(), 250, clock_->secondsSince1970());
    std::vector<double> attempts;
    std::size_t answered = 0;
    auto failNew = [&] {
        for (; answered < api_->count(); ++answered) {
            attempts.push_back(elapsed());
            api_->calls()[answered].reply.fail(platform::Error("could not connect", -1004));
            settle();
        }
    };
    // 80 s of saves every 2 s with 250 events waiting: the first upload goes
    // at once (200 waiting), then each retry waits twice as long as the one before.
    const int saves = saveEvery(2, 80, failNew);
    ASSERT_EQ(attempts.size(), 4u);  // at about 0, 10, 30 and 70 s
    for (std::size_t i = 1; i < attempts.size(); ++i)
        EXPECT_GE(attempts[i] - attempts[i - 1], 10.0 * (1 << (i - 1)) - 1e-6) << i;
    EXPECT_EQ(repository_->failedUploads(), 4);
    EXPECT_EQ(rows(), 250 + saves);  // nothing lost meanwhile

    // The wait never grows past the cap.
    for (int i = 0; i < 12; ++i) {
        repository_->syncNow();
        settle();
        failNew();
    }
    EXPECT_EQ(repository_->syncDelaySeconds(), MivoInsightRetryDelay::kMaxSeconds);

    // An answer ends the back-off: the normal delay and the 200-event rule again.
    repository_->syncNow();
    settle();
    ASSERT_EQ(api_->count(), answered + 1);
    api_->last().reply.sendValue(FakeServiceApi::success());
    settle();
    EXPECT_EQ(repository_->failedUploads(), 0);
    EXPECT_EQ(repository_->syncDelaySeconds(), 10);
    EXPECT_EQ(rows(), 0);  // the whole window went out and was deleted
    save();  // below the threshold: waits for the delayed sync
    EXPECT_EQ(api_->count(), answered + 1);
    velotra::testing::fillEvents(*database_->dao(), 200, clock_->secondsSince1970());
    save();
    EXPECT_EQ(api_->count(), answered + 2);
}

TEST_F(RepositoryTest, UnreachableScreenServiceIsAskedForAppInfoWithGrowingWaits) {
    VLTSetLoggingEnabled(true);
    testing::LogCapture log;
    build(std::nullopt);
    std::vector<double> fetches = {elapsed()};
    auto failNew = [&] {
        while (!appInfoSource_->open.empty()) {
            auto open = appInfoSource_->open.back();
            appInfoSource_->open.pop_back();
            open.fail(platform::Error("could not connect", -1004));
        }
        while (fetches.size() < static_cast<std::size_t>(appInfoSource_->fetches)) fetches.push_back(elapsed());
    };
    failNew();
    velotra::testing::fillEvents(*database_->dao(), 250, clock_->secondsSince1970());
    int saves = saveEvery(0.25, 5, failNew);
    EXPECT_EQ(fetches.size(), 1u);  // no new fetch within the first wait
    saves += saveEvery(2, 80, failNew);
    ASSERT_EQ(fetches.size(), 4u);  // at about 0, 10, 30 and 70 s
    for (std::size_t i = 1; i < fetches.size(); ++i)
        EXPECT_GE(fetches[i] - fetches[i - 1], 10.0 * (1 << (i - 1)) - 1e-6) << i;
    EXPECT_EQ(holder_->failedFetches(), 4);
    EXPECT_EQ(api_->count(), 0u);
    EXPECT_EQ(rows(), 250 + saves);
    // One line per fetch a sync started, not one per sync.
    EXPECT_EQ(log.count("no app info yet"), fetches.size() - 1);

    // Through the logging gate.
    VLTSetLoggingEnabled(false);
    log.clear();
    saveEvery(2, 400, failNew);
    EXPECT_EQ(fetches.size(), 6u);
    EXPECT_EQ(log.count("no app info yet"), 0u);
}

TEST_F(RepositoryTest, SyncAskedDuringAnUploadRunsOnceAfterTheReplyWithoutResending) {
    build(appInfoJson(600));
    save("a");
    advance(10);
    ASSERT_EQ(api_->count(), 1u);  // reply held
    save("b");
    advance(10);
    repository_->syncNow();
    settle();
    EXPECT_EQ(api_->count(), 1u);
    EXPECT_TRUE(repository_->isUploading());

    api_->calls()[0].reply.sendValue(FakeServiceApi::success());
    settle();
    ASSERT_EQ(api_->count(), 2u);  // the waiting sync, once
    ASSERT_EQ(api_->eventsIn(1), 1u);
    EXPECT_EQ(api_->calls()[1].request.events->at(0)["type"], "b");
    api_->calls()[1].reply.sendValue(FakeServiceApi::success());
    settle();
    EXPECT_EQ(api_->count(), 2u);
    EXPECT_EQ(stored(), 0u);
}

TEST_F(RepositoryTest, WithoutAppInfoNothingIsSentAndEachSyncFetchesItAgain) {
    build(std::nullopt);
    ASSERT_EQ(appInfoSource_->fetches, 1);
    appInfoSource_->open.back().fail(platform::Error("offline", 0));
    save();
    advance(10);
    EXPECT_EQ(api_->count(), 0u);
    EXPECT_EQ(appInfoSource_->fetches, 2);
    EXPECT_EQ(stored(), 1u);

    // A sync while that fetch is still running asks for no second one.
    save();
    advance(10);
    EXPECT_EQ(appInfoSource_->fetches, 2);

    appInfoSource_->open.back().sendValue(std::make_shared<MivoInsightAppInfo>(appInfoJson(60)));
    save();
    advance(1);
    ASSERT_EQ(api_->count(), 1u);
    EXPECT_EQ(api_->eventsIn(0), 3u);
}

TEST_F(RepositoryTest, EmptyDelayedSyncStillSendsAnEmptyBatch) {
    build(appInfoJson(600));
    save();
    local_->deleteEvents(local_->loadEvents().value().value());
    advance(10);
    ASSERT_EQ(api_->count(), 1u);
    EXPECT_EQ(api_->eventsIn(0), 0u);
    EXPECT_TRUE(api_->last().request.events->is_array());
}

TEST_F(RepositoryTest, SavesFromSeveralThreadsAreAllStoredAndUploadedOnce) {
    build(appInfoJson(600));
    constexpr int kThreads = 4, kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) save("t" + std::to_string(t) + "-" + std::to_string(i));
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(stored(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(platform::RunLoop::main().timerCount(), 1u);  // one delayed sync
    advance(10);
    ASSERT_EQ(api_->count(), 1u);
    std::set<std::string> types;
    const auto call = api_->last();
    for (const auto& e : *call.request.events) types.insert(e["type"].get<std::string>());
    EXPECT_EQ(types.size(), static_cast<std::size_t>(kThreads * kEach));
}

// A second process of the app: its own connection to the same file, its own
// repository and upload client.
TEST_F(RepositoryTest, TwoProcessesOnOneStoreNeverUploadTheSameEvents) {
    build(appInfoJson(600));
    auto secondDatabase = std::make_shared<MivoInsightEventDatabaseImpl>(name_);
    auto secondApi = std::make_shared<FakeServiceApi>();
    auto second = std::make_shared<MivoInsightEventRepositoryImpl>(
        std::make_shared<MivoInsightEventLocalDataSource>(secondDatabase->dao()),
        std::make_shared<MivoInsightEventRemoteDataSource>(secondApi, holder_,
                                                           MivoInsightConfig::config(42, "5", "unused")),
        holder_);
    velotra::testing::fillEvents(*database_->dao(), 300, clock_->secondsSince1970());

    repository_->syncNow();
    settle();
    ASSERT_EQ(api_->count(), 1u);
    EXPECT_EQ(api_->eventsIn(0), 300u);  // reply held
    second->syncNow();
    settle();
    EXPECT_EQ(secondApi->count(), 0u);  // nothing left that is not claimed
    EXPECT_FALSE(second->isUploading());

    velotra::testing::fillEvents(*secondDatabase->dao(), 2, clock_->secondsSince1970(), "late");
    second->syncNow();
    settle();
    ASSERT_EQ(secondApi->count(), 1u);
    EXPECT_EQ(secondApi->eventsIn(0), 2u);

    // The first upload is answered; the second fails (a send that may have
    // reached the service fails rather than going out twice): its events wait
    // for the next sync, and only they go.
    api_->last().reply.sendValue(FakeServiceApi::success());
    secondApi->last().reply.fail(platform::Error("the connection closed after the request was sent", 0));
    settle();
    EXPECT_EQ(rows(), 2);
    repository_->syncNow();
    settle();
    ASSERT_EQ(api_->count(), 2u);
    ASSERT_EQ(api_->eventsIn(1), 2u);
    EXPECT_EQ(api_->last().request.events->at(0)["type"], "late");
    api_->last().reply.fail(platform::Error("test over", 0));
    settle();
}

// Stands in for a store whose deletes fail (a full disk) while the switch is on.
class FailingDeletes : public MivoInsightEventLocalDataSource {
public:
    using MivoInsightEventLocalDataSource::MivoInsightEventLocalDataSource;
    platform::Signal<std::string> deleteEvents(const DTOs& events) override {
        ++deletes;
        if (failing) return platform::Signal<std::string>::failure(platform::Error("database or disk is full", 0));
        return MivoInsightEventLocalDataSource::deleteEvents(events);
    }
    bool failing = false;
    int deletes = 0;
};

TEST_F(RepositoryTest, FailedDeleteOfAnUploadedBatchIsRetriedBeforeTheNextUpload) {
    auto faulty = std::make_shared<FailingDeletes>(database_->dao());
    local_ = faulty;
    build(appInfoJson(600));
    save("a");
    advance(10);
    ASSERT_EQ(api_->count(), 1u);
    faulty->failing = true;
    api_->last().reply.sendValue(FakeServiceApi::success());
    settle();
    EXPECT_EQ(stored(), 1u);

    // Still failing: the next sync sends nothing rather than "a" again.
    save("b");
    advance(10);
    EXPECT_EQ(faulty->deletes, 2);
    EXPECT_EQ(api_->count(), 1u);
    EXPECT_FALSE(repository_->isUploading());

    // Space again: the delete goes first, then the batch without "a".
    faulty->failing = false;
    save("c");
    advance(10);
    ASSERT_EQ(api_->count(), 2u);
    std::set<std::string> types;
    const auto call = api_->last();
    for (const auto& e : *call.request.events) types.insert(e["type"].get<std::string>());
    EXPECT_EQ(types, (std::set<std::string>{"b", "c"}));
}

TEST_F(RepositoryTest, DroppingTheRepositoryCancelsItsDelayedSync) {
    build(appInfoJson(600));
    save();
    std::weak_ptr<MivoInsightEventRepositoryImpl> weak = repository_;
    repository_.reset();
    EXPECT_TRUE(weak.expired());
    advance(10);
    EXPECT_EQ(api_->count(), 0u);
}

}  // namespace
}  // namespace velotra
