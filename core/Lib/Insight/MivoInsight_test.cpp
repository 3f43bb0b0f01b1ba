// Reliability: a process that saves events is killed at random moments; every
// event whose save had returned survives, and uploads afterwards deliver each
// stored event exactly once.
#include <velotra/core/Lib/Insight/MivoInsight.h>

#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h>
#include <velotra/core/Lib/Insight/MivoInsightConfig.h>
#include <velotra/core/Lib/Insight/MivoInsightProvider.h>
#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApiVLTRequestImpl.h>
#include <velotra/core/Lib/Insight/Network/QuorelleServiceApi.h>
#include <velotra/core/Lib/Insight/Network/QuorelleServiceApiVLTRequestImpl.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/platform/Foundation/Paths.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/InsightTestSupport.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace velotra {
namespace {

constexpr const char* kDatabase = "kill.db";

// A screen service that never answers: the saving process uploads nothing.
class SilentScreen : public QuorelleServiceApi {
public:
    platform::Signal<Json> initializeSdk(const std::string&) override { return {}; }
};

// The child: saves events named by a running number and reports each number
// once its save has returned. Never returns; the parent kills it.
[[noreturn]] void saveForever(int reportFd, std::int64_t first) {
    MivoInsightProvider provider(MivoInsightConfig::config(1, "5", kDatabase),
                                 std::make_shared<velotra::testing::FakeServiceApi>(), std::make_shared<SilentScreen>());
    auto insight = provider.mivoInsight();
    for (std::int64_t n = first;; ++n) {
        insight->trackEvent("kill", std::to_string(n));
        if (::write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(3);
    }
}

std::set<std::string> storedNames() {
    std::set<std::string> names;
    sqlite3* db = nullptr;
    auto path = MivoInsightEventDatabaseImpl::pathForName(kDatabase);
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM events", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) names.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return names;
}

constexpr const char* kSaverReportVariable = "VELOTRA_TEST_INSIGHT_SAVER_REPORT_FD";
constexpr const char* kSaverFirstVariable = "VELOTRA_TEST_INSIGHT_SAVER_FIRST";
constexpr const char* kSaverDataDirVariable = "VELOTRA_TEST_INSIGHT_SAVER_DATA_DIR";

// The saving process of the test below, started as a fresh program of its own
// (a bare fork of this threaded test process could hang in the child), on the
// test's data directory.
TEST(InsightReliabilitySaver, SavesUntilKilled) {
    const char* report = std::getenv(kSaverReportVariable);
    const char* first = std::getenv(kSaverFirstVariable);
    const char* dataDir = std::getenv(kSaverDataDirVariable);
    if (!report || !first || !dataDir) GTEST_SKIP() << "runs as the saving process of the kill test";
    ::setenv("VELOTRA_DATA_DIR", dataDir, 1);
    saveForever(std::atoi(report), std::atoll(first));
}

TEST(InsightReliability, SavedEventsSurviveKillsAndUploadExactlyOnce) {
    std::mt19937 random(std::random_device{}());
    std::set<std::string> acknowledged;
    for (int round = 0; round < 5; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // The saver inherits the write end only.
        ASSERT_EQ(::fcntl(fds[0], F_SETFD, FD_CLOEXEC), 0);
        const int child = testing::spawnTestProcess(
            "InsightReliabilitySaver.*",
            {std::string(kSaverReportVariable) + "=" + std::to_string(fds[1]),
             std::string(kSaverFirstVariable) + "=" + std::to_string(std::int64_t{round} * 1000000 + 1),
             std::string(kSaverDataDirVariable) + "=" + platform::dataDirectory().string(),
             "TMPDIR=" + testing::tempDirectory().string()});
        ::close(fds[1]);
        ASSERT_GE(child, 0);
        // Kill after a random number of acknowledged saves: the child is then
        // somewhere inside a later save.
        const int killAfter = std::uniform_int_distribution<int>(5, 60)(random);
        int seen = 0;
        std::int64_t n = 0;
        while (seen < killAfter && ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
            acknowledged.insert(std::to_string(n));
            ++seen;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own: " << status;
        while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) acknowledged.insert(std::to_string(n));
        ::close(fds[0]);

        auto stored = storedNames();
        for (const auto& name : acknowledged) ASSERT_TRUE(stored.count(name)) << "lost event " << name;
    }

    // Restart with real services: everything stored is uploaded, each once.
    auto clock = std::make_shared<platform::ManualClock>(std::chrono::system_clock::now());
    velotra::testing::ServicesTestAccess::setClock(clock);
    testing::LoopbackServer server;
    server.on("POST", "/55").respondJson(200, Json{{"result", "Success"}});
    server.on("POST", "/init_sdk/")
        .respondJson(200, Json{{"event_api_key", "k"}, {"event_period", 60}, {"event_app_id", "55"}});
    testing::LogCapture log;
    MivoInsightProvider provider(
        MivoInsightConfig::config(1, "5", kDatabase),
        std::make_shared<MivoInsightServiceApiVLTRequestImpl>(VLTRequest::requestWithBaseUrl(server.baseUrl())),
        std::make_shared<QuorelleServiceApiVLTRequestImpl>(VLTRequest::requestWithBaseUrl(server.baseUrl())));
    ASSERT_TRUE(testing::pumpUntil([&] { return log.contains("Insight app info received"); }));
    const auto before = storedNames();
    for (int sync = 0; sync < 3 && !storedNames().empty(); ++sync) {
        provider.mivoInsight()->trackEvent("kill", "final-" + std::to_string(sync));
        testing::advanceSeconds(1);
        ASSERT_TRUE(testing::pumpUntil([&] { return log.count("deleted uploaded events") > static_cast<std::size_t>(sync); }));
    }
    EXPECT_TRUE(storedNames().empty());

    std::map<std::string, int> delivered;
    for (const auto& request : server.requests())
        if (request.path == "/55") {
            const Json body = Json::parse(request.body);
            for (const auto& event : body["events"]) ++delivered[event["name"].get<std::string>()];
        }
    for (const auto& name : before) EXPECT_EQ(delivered[name], 1) << name;
    for (const auto& [name, times] : delivered) EXPECT_EQ(times, 1) << name;
    EXPECT_GE(before.size(), acknowledged.size());
}

}  // namespace
}  // namespace velotra
