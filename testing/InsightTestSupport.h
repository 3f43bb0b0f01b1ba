#pragma once

// Test support of the analytics module: scriptable stand-ins for its two
// services and a fast way to fill the event table. Included by tests only.

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDaoImpl.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfoRepository.h>
#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApi.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velotra::testing {

/// An upload service whose replies the test gives, one call at a time.
class FakeServiceApi : public MivoInsightServiceApi {
public:
    struct Call {
        MivoInsightSaveEventRequest request;
        std::optional<std::string> apiKey;
        platform::Signal<MivoInsightSaveEventResponse> reply;
        bool onMainThread = false;  // where the upload was handed over
    };

    platform::Signal<MivoInsightSaveEventResponse> saveEvents(const MivoInsightSaveEventRequest& request,
                                                              const std::optional<std::string>& apiKey) override {
        platform::Signal<MivoInsightSaveEventResponse> reply;
        std::lock_guard lock(mutex_);
        calls_.push_back({request, apiKey, reply, platform::RunLoop::isMainThread()});
        return reply;
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::size_t count() const { return calls().size(); }
    Call last() const { return calls().back(); }
    /// Number of events in call i.
    std::size_t eventsIn(std::size_t i) const { return calls().at(i).request.events.value_or(Json::array()).size(); }

    static MivoInsightSaveEventResponse success(Json filter = Json::array()) {
        return MivoInsightSaveEventResponse(Json{{"result", "Success"}, {"event_type_filter", std::move(filter)}});
    }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

/// An app-info source that answers each fetch with `reply` (none: the fetch stays open).
class FakeAppInfoRepository : public MivoInsightAppInfoRepository {
public:
    std::optional<Json> reply;
    int fetches = 0;
    std::vector<platform::Signal<std::shared_ptr<MivoInsightAppInfo>>> open;

    platform::Signal<std::shared_ptr<MivoInsightAppInfo>> fetchAppInfo(const std::string&) override {
        ++fetches;
        if (reply) return platform::Signal<std::shared_ptr<MivoInsightAppInfo>>::just(
            std::make_shared<MivoInsightAppInfo>(*reply));
        open.emplace_back();
        return open.back();
    }
};

/// Inserts `count` rows created at `createdAt` in one transaction.
inline void fillEvents(MivoInsightEventDao& dao, int count, double createdAt, const std::string& type = "bulk") {
    sqlite3* db = static_cast<MivoInsightEventDaoImpl&>(dao).getDatabase();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO events (unit_id, type, name, created_at) VALUES (1, ?, 'n', ?)",
                                 -1, &s, nullptr),
              SQLITE_OK);
    for (int i = 0; i < count; ++i) {
        sqlite3_bind_text(s, 1, type.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 2, createdAt);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
}

}  // namespace velotra::testing
