// Analytics writes and batch reads against raw SQLite on the same schema and
// settings, in alternated repetitions (raw, then each kit variant, again and
// again), so that a drift of the machine touches both sides alike; the summary
// prints the median of the per-repetition ratios, for wall time and CPU time.
//
// Saves through MivoInsight (insert, purge and the sync check, as every save
// does) in three variants: uploads that never answer, uploads that succeed
// (each answered on the main queue, as HTTP replies are) and uploads that fail.
// Raw SQLite does the same insert and purge with prepared statements, the
// purge at every save (the store runs the purge's statement only when a
// stored row may have left the window, which here none has). A
// 200-event batch read plus delete through the local store is compared with
// the same through raw SQLite.
//
// The databases live on a memory-backed folder (/dev/shm) when there is one,
// so that the disk's fsync does not hide the kit's own cost; the first line
// says which folder was used. Goal for saves: at most 1.3.
#include <velotra/core/Lib/Insight/Data/MivoInsightEventLocalDataSource.h>
#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h>
#include <velotra/core/Lib/Insight/MivoInsight.h>
#include <velotra/core/Lib/Insight/MivoInsightConfig.h>
#include <velotra/core/Lib/Insight/MivoInsightProvider.h>
#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApi.h>
#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApiVLTRequestImpl.h>
#include <velotra/core/Lib/Insight/Network/QuorelleServiceApi.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>

#include <benchmark/benchmark.h>

#include <velotra/bench/RatioReporter.h>
#include <velotra/testing/LoopbackServer.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using velotra::Json;
namespace platform = velotra::platform;

namespace {

const Json kAttributes = Json{{"screen", "home"}, {"position", 3}};

// The upload service of a variant: never answers, answers "Success", or fails;
// answers come on the main queue, as HTTP replies do.
enum class Uploads { Silent, Succeed, Fail };

class BenchUpload : public velotra::MivoInsightServiceApi {
public:
    explicit BenchUpload(Uploads mode) : mode_(mode) {}

    platform::Signal<velotra::MivoInsightSaveEventResponse> saveEvents(const velotra::MivoInsightSaveEventRequest&,
                                                                       const std::optional<std::string>&) override {
        platform::Signal<velotra::MivoInsightSaveEventResponse> reply;
        ++uploads;
        if (mode_ == Uploads::Succeed)
            platform::RunLoop::main().post([reply]() mutable {
                reply.sendValue(velotra::MivoInsightSaveEventResponse(Json{{"result", "Success"}}));
            });
        else if (mode_ == Uploads::Fail)
            platform::RunLoop::main().post([reply]() mutable { reply.fail(platform::Error("could not connect", -1004)); });
        return reply;
    }

    int uploads = 0;

private:
    Uploads mode_;
};

// App info at once, by default with a 10-minute period: saves run with a
// delayed sync pending.
class InstantScreen : public velotra::QuorelleServiceApi {
public:
    explicit InstantScreen(double period = 600) : period_(period) {}
    platform::Signal<Json> initializeSdk(const std::string&) override {
        return platform::Signal<Json>::just(Json{{"event_api_key", "k"}, {"event_period", period_}, {"event_app_id", "1"}});
    }

private:
    double period_;
};

std::string freshName(const char* prefix) {
    static int n = 0;
    return std::string(prefix) + std::to_string(++n) + ".db";
}

sqlite3* openRaw(const std::string& name) {
    sqlite3* db = nullptr;
    auto path = velotra::MivoInsightEventDatabaseImpl::pathForName(name);
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, unit_id INTEGER, "
                 "type TEXT, name TEXT, attributes, created_at INTEGER NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS created_at_index ON events (created_at)", nullptr, nullptr, nullptr);
    return db;
}

void fill(sqlite3* db, int count, double createdAt) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO events (unit_id, type, name, attributes, created_at) VALUES (1, 'view', 'home', ?, ?)",
                       -1, &s, nullptr);
    const std::string attributes = kAttributes.dump();
    for (int i = 0; i < count; ++i) {
        sqlite3_bind_text(s, 1, attributes.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 2, createdAt);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

std::int64_t storedRows(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    std::int64_t n = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
}

void BM_RawSqliteSave(benchmark::State& state) {
    sqlite3* db = openRaw(freshName("raw-save-"));
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* purge = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO events(unit_id, type, name, attributes, created_at) VALUES (?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM events WHERE created_at <= ?", -1, &purge, nullptr);
    const std::string attributes = kAttributes.dump();
    for (auto _ : state) {
        const double now = static_cast<double>(static_cast<std::int64_t>(platform::Services::clock()->secondsSince1970()));
        sqlite3_bind_int64(insert, 1, 5);
        sqlite3_bind_text(insert, 2, "view", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, "home", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, attributes.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 5, now);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
        sqlite3_reset(insert);
        sqlite3_bind_double(purge, 1, now - 86400.0);
        if (sqlite3_step(purge) != SQLITE_DONE) state.SkipWithError("purge failed");
        sqlite3_reset(purge);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(purge);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
void BM_MivoInsightSave(benchmark::State& state, Uploads mode) {
    auto upload = std::make_shared<BenchUpload>(mode);
    velotra::MivoInsightProvider provider(velotra::MivoInsightConfig::config(1, "5", freshName("insight-save-")),
                                          upload, std::make_shared<InstantScreen>());
    auto insight = provider.mivoInsight();
    for (auto _ : state) {
        insight->trackEvent("view", "home", kAttributes);
        platform::RunLoop::main().runUntilIdle();  // the host's loop turning
    }
    platform::RunLoop::main().runUntilIdle();
    state.SetItemsProcessed(state.iterations());
    state.counters["uploads"] = upload->uploads;
}

constexpr int kBatch = 200;

void BM_RawSqliteBatchReadDelete(benchmark::State& state) {
    sqlite3* db = openRaw(freshName("raw-batch-"));
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM events WHERE created_at > ? ORDER BY id DESC LIMIT ?", -1, &select, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        const double now = platform::Services::clock()->secondsSince1970();
        fill(db, kBatch, now);
        state.ResumeTiming();
        struct Row {
            std::int64_t id, unit;
            std::string type, name, attributes;
            double createdAt;
        };
        std::vector<Row> rows;
        sqlite3_bind_double(select, 1, now - 86400.0);
        sqlite3_bind_int(select, 2, 999);
        while (sqlite3_step(select) == SQLITE_ROW) {
            auto text = [&](int c) {
                auto* t = reinterpret_cast<const char*>(sqlite3_column_text(select, c));
                return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(select, c))) : std::string();
            };
            rows.push_back({sqlite3_column_int64(select, 0), sqlite3_column_int64(select, 1), text(2), text(3), text(4),
                            sqlite3_column_double(select, 5)});
        }
        sqlite3_reset(select);
        std::string sql = "DELETE FROM events WHERE id IN (";
        for (std::size_t i = 0; i < rows.size(); ++i) sql += i ? ",?" : "?";
        sql += ")";
        sqlite3_stmt* del = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &del, nullptr);
        for (std::size_t i = 0; i < rows.size(); ++i) sqlite3_bind_int64(del, static_cast<int>(i + 1), rows[i].id);
        if (rows.size() != kBatch || sqlite3_step(del) != SQLITE_DONE) state.SkipWithError("batch failed");
        sqlite3_finalize(del);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MivoInsightBatchReadDelete(benchmark::State& state) {
    auto database = std::make_shared<velotra::MivoInsightEventDatabaseImpl>(freshName("insight-batch-"));
    velotra::MivoInsightEventLocalDataSource local(database->dao());
    sqlite3* db = openRaw(database->path().filename().string());  // a second connection fills the table
    for (auto _ : state) {
        state.PauseTiming();
        fill(db, kBatch, platform::Services::clock()->secondsSince1970());
        state.ResumeTiming();
        auto batch = local.loadEvents().value();
        if (!batch || batch->size() != kBatch || !local.deleteEvents(*batch).value()) state.SkipWithError("batch failed");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The longest turn of the main thread while a host saves 1,000 events, one
// per turn of its loop, on top of 1,000 left unsent from before (an offline
// spell), and every event is uploaded through the request layer to a loopback
// service that accepts each batch. The upload delay is 0 (an event period
// below a minute): a sync follows each save at the loop's next turn, so the
// first one takes the 999 waiting events. A turn is one save (trackEvent) or
// one run of the loop (runUntilIdle: replies, timers, the uploads' hand-off);
// the time reported (manual time) is the longest of them.
void BM_SaveAndUploadLongestMainTurn(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    velotra::testing::LoopbackServer server;
    server.on("POST", "/1").respondJson(200, Json{{"result", "Success"}, {"event_type_filter", Json::array()}});
    auto& loop = platform::RunLoop::main();
    std::int64_t uploads = 0;
    for (auto _ : state) {
        const std::string name = freshName("insight-turns-");
        sqlite3* db = openRaw(name);
        fill(db, 1000, platform::Services::clock()->secondsSince1970());
        Clock::duration longest{};
        auto timed = [&](auto&& work) {
            const auto start = Clock::now();
            work();
            longest = std::max(longest, Clock::now() - start);
        };
        {
            auto upload = std::make_shared<velotra::MivoInsightServiceApiVLTRequestImpl>(
                velotra::VLTRequest::requestWithBaseUrl(server.baseUrl()));
            velotra::MivoInsightProvider provider(velotra::MivoInsightConfig::config(1, "5", name), upload,
                                                  std::make_shared<InstantScreen>(0));
            auto insight = provider.mivoInsight();
            loop.runUntilIdle();
            for (int i = 0; i < 1000; ++i) {
                timed([&] { insight->trackEvent("view", "home", kAttributes); });
                timed([&] { loop.runUntilIdle(); });
            }
            // Until every event went out and was deleted (30 s at most).
            const auto giveUp = Clock::now() + std::chrono::seconds(30);
            while (storedRows(db) > 0 && Clock::now() < giveUp) {
                loop.waitForWork(std::chrono::milliseconds(5));
                timed([&] { loop.runUntilIdle(); });
            }
            if (storedRows(db) > 0) state.SkipWithError("the events were not all uploaded");
            platform::BackgroundQueue::shared().drain();
            loop.runUntilIdle();
        }
        platform::BackgroundQueue::shared().drain();
        loop.runUntilIdle();
        sqlite3_close(db);
        state.SetIterationTime(std::chrono::duration<double>(longest).count());
    }
    uploads = static_cast<std::int64_t>(server.requestCount());
    state.counters["uploads"] = static_cast<double>(uploads);
}

constexpr int kRepetitions = 7;
constexpr double kMinTime = 0.3;

std::string runName(const std::string& name, int repetition) {
    return name + "#" + std::to_string(repetition);
}

// Registers the baseline and then each variant, once per repetition.
void registerAlternated(const std::string& base, std::function<void(benchmark::State&)> baseBody,
                        const std::vector<std::pair<std::string, std::function<void(benchmark::State&)>>>& variants) {
    for (int r = 0; r < kRepetitions; ++r) {
        benchmark::RegisterBenchmark(runName(base, r).c_str(), baseBody)->UseRealTime()->MinTime(kMinTime);
        for (const auto& [name, body] : variants)
            benchmark::RegisterBenchmark(runName(name, r).c_str(), body)->UseRealTime()->MinTime(kMinTime);
    }
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median over the repetitions of variant / base, by wall or CPU time.
double medianRatio(const velotra::bench::RatioReporter& r, const std::string& variant, const std::string& base,
                   bool cpu) {
    std::vector<double> ratios;
    for (int i = 0; i < kRepetitions; ++i) {
        const std::string oursName = runName(variant, i) + "/", theirsName = runName(base, i) + "/";
        const double ours = cpu ? r.cpu(oursName) : r.real(oursName);
        const double theirs = cpu ? r.cpu(theirsName) : r.real(theirsName);
        if (ours > 0 && theirs > 0) ratios.push_back(ours / theirs);
    }
    return median(ratios);
}

// A memory-backed folder when the machine has one, else the temporary folder.
std::filesystem::path benchFolder(bool& memoryBacked) {
    std::error_code ec;
    memoryBacked = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0;
    return memoryBacked ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
}

}  // namespace

int main(int argc, char** argv) {
    // A private data directory for the databases; log lines are dropped.
    bool memoryBacked = false;
    std::string dir = (benchFolder(memoryBacked) / "velotra-insight-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) return 1;
    ::setenv("VELOTRA_DATA_DIR", dir.c_str(), 1);
    platform::log::setSink([](const std::string&) {});
    std::printf("databases in %s (%s)\n", dir.c_str(),
                memoryBacked ? "memory-backed: no disk sync in the figures" : "on disk: disk syncs included");

    registerAlternated("BM_RawSqliteSave", BM_RawSqliteSave,
                       {{"BM_MivoInsightSave_UploadsUnanswered", [](benchmark::State& s) { BM_MivoInsightSave(s, Uploads::Silent); }},
                        {"BM_MivoInsightSave_UploadsSucceed", [](benchmark::State& s) { BM_MivoInsightSave(s, Uploads::Succeed); }},
                        {"BM_MivoInsightSave_UploadsFail", [](benchmark::State& s) { BM_MivoInsightSave(s, Uploads::Fail); }}});
    registerAlternated("BM_RawSqliteBatchReadDelete", BM_RawSqliteBatchReadDelete,
                       {{"BM_MivoInsightBatchReadDelete", BM_MivoInsightBatchReadDelete}});

    benchmark::RegisterBenchmark("BM_SaveAndUploadLongestMainTurn", BM_SaveAndUploadLongestMainTurn)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);

    int rc = velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        const std::string raw = "BM_RawSqliteSave";
        const struct {
            const char* name;
            const char* label;
        } saves[] = {{"BM_MivoInsightSave_UploadsUnanswered", "uploads unanswered"},
                     {"BM_MivoInsightSave_UploadsSucceed", "uploads succeed"},
                     {"BM_MivoInsightSave_UploadsFail", "uploads fail"}};
        for (const auto& v : saves) {
            const double wall = medianRatio(r, v.name, raw, false);
            const double cpu = medianRatio(r, v.name, raw, true);
            if (wall > 0 && cpu > 0)
                std::printf("ratio: %.2f (saves, %s: MivoInsight / raw SQLite, median of %d alternated runs, wall "
                            "time; CPU time %.2f; goal <= 1.3)\n",
                            wall, v.label, kRepetitions, cpu);
        }
        if (double turn = r.real("BM_SaveAndUploadLongestMainTurn"); turn > 0)
            std::printf("main thread's longest turn while 1,000 events are saved and uploaded (1,000 waiting "
                        "before): %.2f ms (goal <= 4)\n",
                        turn);
        const double batch = medianRatio(r, "BM_MivoInsightBatchReadDelete", "BM_RawSqliteBatchReadDelete", false);
        if (batch > 0)
            std::printf("200-event batch read + delete, store / raw SQLite: %.2f (median of %d alternated runs)\n",
                        batch, kRepetitions);
    });
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}
