// Analytics writes and batch reads: events saved through MivoInsight (insert,
// purge and the sync check, as every save does) against raw SQLite doing the
// same insert and purge with prepared statements on the same schema and
// settings; and a 200-event batch read plus delete through the local store
// against the same with raw SQLite. The last lines give the ratios
// (goal for saves: at most 1.3).
#include "core/Lib/Insight/Data/MivoInsightEventLocalDataSource.h"
#include "core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h"
#include "core/Lib/Insight/MivoInsight.h"
#include "core/Lib/Insight/MivoInsightConfig.h"
#include "core/Lib/Insight/MivoInsightProvider.h"
#include "core/Lib/Insight/Network/MivoInsightServiceApi.h"
#include "core/Lib/Insight/Network/QuorelleServiceApi.h"
#include "platform/Foundation/Log.h"
#include "platform/RunLoop/RunLoop.h"
#include "platform/Services/Services.h"

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"
#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using velotra::Json;
namespace platform = velotra::platform;

namespace {

const Json kAttributes = Json{{"screen", "home"}, {"position", 3}};

// An upload service that never answers: the benchmark measures saving only.
class SilentUpload : public velotra::MivoInsightServiceApi {
public:
    platform::Signal<velotra::MivoInsightSaveEventResponse> saveEvents(const velotra::MivoInsightSaveEventRequest&,
                                                                       const std::optional<std::string>&) override {
        return {};
    }
};

// App info at once, with a 10-minute period: saves run with a delayed sync pending.
class InstantScreen : public velotra::QuorelleServiceApi {
public:
    platform::Signal<Json> initializeSdk(const std::string&) override {
        return platform::Signal<Json>::just(Json{{"event_api_key", "k"}, {"event_period", 600}, {"event_app_id", "1"}});
    }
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
BENCHMARK(BM_RawSqliteSave)->UseRealTime()->MinTime(2.0);

void BM_MivoInsightSave(benchmark::State& state) {
    velotra::MivoInsightProvider provider(velotra::MivoInsightConfig::config(1, "5", freshName("insight-save-")),
                                          std::make_shared<SilentUpload>(), std::make_shared<InstantScreen>());
    auto insight = provider.mivoInsight();
    for (auto _ : state) {
        insight->trackEvent("view", "home", kAttributes);
        platform::RunLoop::main().runUntilIdle();  // the host's loop turning
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MivoInsightSave)->UseRealTime()->MinTime(2.0);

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
BENCHMARK(BM_RawSqliteBatchReadDelete)->UseRealTime()->MinTime(2.0);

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
BENCHMARK(BM_MivoInsightBatchReadDelete)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // A private data directory for the databases; log lines are dropped.
    std::string dir = (std::filesystem::temp_directory_path() / "velotra-insight-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) return 1;
    ::setenv("VELOTRA_DATA_DIR", dir.c_str(), 1);
    platform::log::setSink([](const std::string&) {});
    // The ratios to raw SQLite.
    int rc = velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        velotra::bench::RatioReporter::printRatio("ratio: ", r.real("BM_MivoInsightSave"), r.real("BM_RawSqliteSave"),
                                                  " (saves: MivoInsight / raw SQLite; goal <= 1.3)");
        velotra::bench::RatioReporter::printRatio("200-event batch read + delete, store / raw SQLite: ",
                                                  r.real("BM_MivoInsightBatchReadDelete"),
                                                  r.real("BM_RawSqliteBatchReadDelete"), "");
    });
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}
