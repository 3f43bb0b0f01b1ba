/*
 * Tests the wired module against a loopback server and a manual clock: tracked events land in the
 * database file, a filtered type is dropped, a delayed sync uploads and clears them, the chain
 * dies with its holders, and the app info reads odd reply values leniently.
 */
#include <velotra/core/Lib/Insight/MivoInsightProvider.h>

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightAppInfo.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightSaveEventUseCase.h>
#include <velotra/core/Lib/Insight/MivoInsight.h>
#include <velotra/core/Lib/Insight/MivoInsightConfig.h>
#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApiVLTRequestImpl.h>
#include <velotra/core/Lib/Insight/Network/QuorelleServiceApiVLTRequestImpl.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <limits>
#include <sqlite3.h>

namespace velotra {
namespace {

struct Row {
    std::int64_t unitId;
    std::string type;
    std::string name;
    std::optional<std::string> attributes;
    double createdAt;
};

// Reads the table through a second connection, as another process would.
std::vector<Row> readRows(const std::string& databaseName) {
    sqlite3* db = nullptr;
    std::vector<Row> rows;
    auto path = MivoInsightEventDatabaseImpl::pathForName(databaseName);
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Waits up to five seconds whenever the module's own connection holds a lock.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT unit_id, type, name, attributes, created_at FROM events ORDER BY id", -1,
                               &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                // The attributes column is checked for NULL before this is called on it.
                auto text = [s](int c) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c))); };
                rows.push_back({sqlite3_column_int64(s, 0), text(1), text(2),
                                sqlite3_column_type(s, 3) == SQLITE_NULL ? std::nullopt : std::optional(text(3)),
                                sqlite3_column_double(s, 4)});
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

class ProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = testing::installManualClock();
        // The init reply gives the api key, the filter ["blocked"], a 600-second period and app id
        // 55, which the upload checks expect as path and body values.
        server_.on("POST", "/init_sdk/")
            .respondJson(200, Json{{"event_api_key", "key-7"},
                                   {"event_type_filter", {"blocked"}},
                                   {"event_period", 600},
                                   {"event_app_id", 55},
                                   {"event_guid", "guid-7"}});
        // Every upload reply succeeds and keeps the same filter.
        server_.on("POST", "/55").respondJson(200, Json{{"result", "Success"}, {"event_type_filter", {"blocked"}}});
    }

    std::unique_ptr<MivoInsightProvider> makeProvider(const std::string& databaseName) {
        auto screen = std::make_shared<QuorelleServiceApiVLTRequestImpl>(VLTRequest::requestWithBaseUrl(server_.baseUrl()));
        auto upload =
            std::make_shared<MivoInsightServiceApiVLTRequestImpl>(VLTRequest::requestWithBaseUrl(server_.baseUrl()));
        // Version 3 and unit "5"; both come back in the init request and the upload body.
        return std::make_unique<MivoInsightProvider>(MivoInsightConfig::config(3, "5", databaseName), upload, screen);
    }

    std::shared_ptr<platform::ManualClock> clock_;
    testing::LoopbackServer server_;
};

TEST_F(ProviderTest, TracksFiltersStoresAndUploads) {
    testing::LogCapture log;
    auto provider = makeProvider("provider.db");
    // The filter comes from the init reply, so the test waits for it before tracking anything.
    ASSERT_TRUE(testing::pumpUntil([&] { return log.contains("Insight app info received"); }));
    ASSERT_EQ(server_.requests().at(0).param("unit_id"), "5");

    auto insight = provider->mivoInsight();
    insight->trackEvent("view", "home");
    insight->trackEvent("view", "detail", "77");
    // Type "blocked" is on the filter, so only four of these five calls store a row.
    insight->trackEvent("blocked", "never stored");
    insight->trackEvent("tap", "button", Json{{"id", "ok"}});
    insight->trackEvent("tap", "other", Json{{"n", 1}}, std::string("9"));

    auto rows = readRows("provider.db");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].unitId, 5);
    // Read with column_int64, so the unit id "77" comes back as the number 77.
    EXPECT_EQ(rows[1].unitId, 77);
    EXPECT_EQ(rows[2].name, "button");
    EXPECT_EQ(rows[2].attributes, R"({"id":"ok"})");
    EXPECT_EQ(rows[3].unitId, 9);
    for (const auto& r : rows) EXPECT_EQ(r.createdAt, 1767225600.0);  // same second, both stored

    // Moving the manual clock lets the scheduled sync run; pumping goes on until the upload has
    // deleted every row.
    testing::advanceSeconds(10);
    ASSERT_TRUE(testing::pumpUntil([&] { return readRows("provider.db").empty(); }));
    auto uploads = server_.requests();
    // The init request and one upload, so all four events go in a single request.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].path, "/55");
    EXPECT_EQ(uploads[1].header("x-api-key"), "key-7");
    Json body = Json::parse(uploads[1].body);
    EXPECT_EQ(body["version"], "3");
    EXPECT_EQ(body["guid"], "guid-7");
    // The reply's numeric app id 55 is sent as text.
    EXPECT_EQ(body["app_id"], "55");
    ASSERT_EQ(body["events"].size(), 4u);
    // The first event in the body is "other", the last one tracked, so the upload lists events
    // newest first.
    EXPECT_EQ(body["events"][0]["name"], "other");
}

TEST_F(ProviderTest, ChainIsBuiltOnceAndDiesWithItsHolders) {
    auto provider = makeProvider("chain.db");
    auto useCase = provider->saveEventUseCase();
    // The save use case is cached, while each getAppInfoUseCase call builds a new chain.
    EXPECT_EQ(provider->saveEventUseCase(), useCase);
    EXPECT_NE(provider->getAppInfoUseCase(), provider->getAppInfoUseCase());
    provider->mivoInsight()->trackEvent("view", "x");  // schedules a delayed sync
    std::weak_ptr<MivoInsightSaveEventUseCase> weak = useCase;
    useCase.reset();
    provider.reset();
    // Once the test's own references are gone, nothing inside the chain keeps the use case alive.
    EXPECT_TRUE(weak.expired());
    testing::advanceSeconds(10);
    // The init request was sent when the provider was built and may still be in flight.
    ASSERT_TRUE(server_.waitForRequests(1));  // the init request, however slowly it comes
    testing::pumpFor(std::chrono::milliseconds(20));
    // The sync scheduled by the track call never ran, since the chain was gone when the clock
    // reached it.
    EXPECT_EQ(server_.requestCount(), 1u);  // and no sync after it
}

// Numbers where text is expected become text, non-text filter entries are dropped, a filter that
// is not a list reads as empty, and missing keys leave empty optionals and a zero period.
TEST(InsightAppInfo, ReadsTheReplyLeniently) {
    MivoInsightAppInfo full(Json{{"event_api_key", 1234},
                                 {"event_type_filter", {"a", 1, nullptr, "b"}},
                                 {"event_period", 900.7},
                                 {"event_app_id", "88"},
                                 {"event_guid", "g"}});
    EXPECT_EQ(full.eventApiKey(), "1234");
    EXPECT_EQ(*full.eventTypeFilter(), (std::vector<std::string>{"a", "b"}));
    // The period goes through single precision, so 900.7 comes back as the nearest float, widened.
    EXPECT_EQ(full.eventPeriod(), static_cast<double>(900.7f));
    EXPECT_EQ(full.eventAppId(), "88");
    EXPECT_TRUE(full.filters("a"));
    EXPECT_FALSE(full.filters("A"));

    MivoInsightAppInfo empty(Json{{"event_type_filter", "a"}});
    EXPECT_FALSE(empty.eventApiKey());
    EXPECT_TRUE(empty.eventTypeFilter()->empty());
    EXPECT_EQ(empty.eventPeriod(), 0.0);
    EXPECT_FALSE(empty.eventGuid());

    // A period past the float range saturates (narrowing it as it is would be
    // undefined); the delayed sync then clamps it to its longest delay.
    for (double period : {1e300, -1e300}) {
        MivoInsightAppInfo huge(Json{{"event_period", period}});
        EXPECT_EQ(huge.eventPeriod(), period > 0 ? static_cast<double>(std::numeric_limits<float>::max())
                                                 : static_cast<double>(std::numeric_limits<float>::lowest()));
    }
}

}  // namespace
}  // namespace velotra
