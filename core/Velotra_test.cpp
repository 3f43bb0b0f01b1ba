/*
 * Tests for the Velotra facade and its companions. They check the config constructors, the single
 * shared instance that holds the config, user preference and launcher, the log gate that follows
 * the current config's logging flag, and concurrent replacement under load. They also pin exported
 * constants and the production service addresses. The tests share one process-wide instance, so
 * each test starts with whatever state the tests before it left, and several checks depend on that
 * order.
 */
#include <velotra/core/Velotra.h>

#include <velotra/core/DependencyInjection/VLTServiceUrlProvider.h>
#include <velotra/core/Launcher/VLTDefaultLauncher.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace velotra {
namespace {

// Counts opens. The one-argument overload forwards to the two-argument one, so either entry point
// adds exactly one to `opens`.
class RecordingLauncher : public VLTLauncher {
public:
    void open(std::shared_ptr<VLTLaunchInfo> info) override { open(std::move(info), nullptr); }
    void open(std::shared_ptr<VLTLaunchInfo>, std::shared_ptr<VLTLauncherEventDelegate>) override { ++opens; }
    int opens = 0;
};

TEST(VLTConfigTest, InitialisersAndSettableFields) {
    // Checked at compile time: a VLTConfig cannot be built without an app id.
    static_assert(!std::is_default_constructible_v<VLTConfig>, "the plain initialiser is unavailable");

    VLTConfig plain("app-1");
    EXPECT_EQ(plain.appId(), "app-1");
    EXPECT_EQ(plain.environment(), VLTEnvironment::Production);
    EXPECT_FALSE(plain.logging());
    EXPECT_FALSE(plain.enableWidget());
    EXPECT_EQ(plain.appGroupId(), std::nullopt);

    // With these arguments, the second value 0 yields the Beta environment and the third turns
    // logging on. Widget and app group stay settable after construction.
    VLTConfig full("app-2", 0, true);
    EXPECT_EQ(full.environment(), VLTEnvironment::Beta);
    EXPECT_TRUE(full.logging());
    full.setEnableWidget(true);
    full.setAppGroupId("group.demo");
    EXPECT_TRUE(full.enableWidget());
    EXPECT_EQ(full.appGroupId(), "group.demo");
}

// This test expects no config, so it only passes if it runs before any test that calls
// initializeWithConfig.
TEST(VelotraTest, FreshFacadeHasDefaultsAndNoConfig) {
    auto facade = Velotra::sharedInstance();
    EXPECT_EQ(facade, Velotra::sharedInstance());
    EXPECT_EQ(facade->config(), nullptr);
    ASSERT_NE(facade->userPreference(), nullptr);
    EXPECT_EQ(facade->userPreference()->autoplayType(), 0);
    EXPECT_NE(std::dynamic_pointer_cast<VLTDefaultLauncher>(facade->launcher()), nullptr);
}

TEST(VelotraTest, StoresConfigPreferenceAndLauncher) {
    auto config = std::make_shared<VLTConfig>("app");
    Velotra::initializeWithConfig(config);
    EXPECT_EQ(Velotra::sharedInstance()->config(), config);

    Velotra::setUserPreference(std::make_shared<VLTUserPreference>(VLTAutoPlayTypeWifiOnly));
    EXPECT_EQ(Velotra::sharedInstance()->autoplayType(), VLTAutoPlayTypeWifiOnly);
    // A null preference is stored as null rather than replaced, and autoplayType then falls back
    // to 0.
    Velotra::setUserPreference(nullptr);
    EXPECT_EQ(Velotra::sharedInstance()->userPreference(), nullptr);
    EXPECT_EQ(Velotra::sharedInstance()->autoplayType(), 0);

    auto mine = std::make_shared<RecordingLauncher>();
    Velotra::setLauncher(mine);
    // A call through the facade reaches the installed launcher, so exactly one open is counted.
    Velotra::sharedInstance()->launcher()->open(nullptr);
    EXPECT_EQ(mine->opens, 1);
}

// Passing nullptr does not leave the slot empty. It installs a newly made VLTDefaultLauncher, so
// the result differs from the launcher held at the start.
TEST(VelotraTest, SettingNoLauncherStoresAFreshDefaultLauncher) {
    auto first = Velotra::sharedInstance()->launcher();
    Velotra::setLauncher(std::make_shared<RecordingLauncher>());
    Velotra::setLauncher(nullptr);
    auto launcher = Velotra::sharedInstance()->launcher();
    ASSERT_NE(std::dynamic_pointer_cast<VLTDefaultLauncher>(launcher), nullptr);
    EXPECT_NE(launcher, first);
}

// VLTLog writes only while the current config has logging on, with a "[Velotra] " prefix. Both a
// logging-off config and a null config close the gate again, so the count stays at 1.
TEST(VelotraTest, LoggingGateFollowsTheConfiguration) {
    testing::LogCapture log;
    VLTLog("before any configuration");
    EXPECT_TRUE(log.lines().empty());

    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app", 1, true));
    VLTLog("on");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[Velotra] on"});

    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app"));
    VLTLog("off again");
    Velotra::initializeWithConfig(nullptr);
    VLTLog("no configuration");
    EXPECT_EQ(log.lines().size(), 1u);
}

// The default launcher's notice goes through the same gate: it is silent while the previous test's
// null config is current. Opening without a delegate leaves the delegate null.
TEST(VelotraTest, DefaultLauncherOpensNothingAndSaysSo) {
    testing::LogCapture log;
    auto launcher = std::make_shared<VLTDefaultLauncher>();
    launcher->open(nullptr);
    EXPECT_TRUE(log.lines().empty()) << "the gate is closed without a configuration";

    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app", 1, true));
    launcher->open(nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("nothing was opened"), std::string::npos);
    EXPECT_EQ(launcher->delegate(), nullptr);
}

// Replacing and reading from several threads at once; meant for the sanitizer build.
TEST(VelotraTest, ConcurrentReplaceAndReadIsSafe) {
    testing::LogCapture log;  // keeps the lines off stderr
    auto facade = Velotra::sharedInstance();
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> writes{0};
    std::vector<std::thread> threads;
    // Three writers replace everything each round. Even rounds enable logging and install a new
    // default launcher. Odd rounds disable logging and pass nullptr, which still yields a default
    // launcher.
    for (int w = 0; w < 3; ++w) {
        threads.emplace_back([w, &stop, &writes] {
            for (int i = 0; !stop.load(); ++i) {
                Velotra::initializeWithConfig(
                    std::make_shared<VLTConfig>("app-" + std::to_string(w) + "-" + std::to_string(i), 1, i % 2 == 0));
                // `i % 4` keeps the autoplay values within 0 to 3, so readers always see a
                // non-negative type.
                Velotra::setUserPreference(std::make_shared<VLTUserPreference>(i % 4));
                Velotra::setLauncher(i % 2 ? nullptr : std::make_shared<VLTDefaultLauncher>());
                writes.fetch_add(1);
            }
        });
    }
    // Three readers hold their own reference to the current config and even write to it while
    // writers replace the facade's config.
    for (int r = 0; r < 3; ++r) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                if (auto config = facade->config()) {
                    EXPECT_EQ(config->appId().rfind("app-", 0), 0u);
                    config->setAppGroupId(config->appId());
                    (void)config->appGroupId();
                }
                EXPECT_GE(facade->autoplayType(), 0);
                EXPECT_NE(facade->launcher(), nullptr);
                VLTLog("concurrent");
                reads.fetch_add(1);
            }
        });
    }
    // Both sides must have run: on a loaded machine the readers can reach
    // their count before a writer is first scheduled.
    while (reads.load() < 20000 || writes.load() < 300) std::this_thread::yield();
    stop.store(true);
    for (auto& t : threads) t.join();
    // The writers ran at least 300 times, so a config is present. The gate must then agree with
    // the logging flag of the last config stored.
    ASSERT_NE(facade->config(), nullptr);
    EXPECT_EQ(VLTLoggingEnabled(), facade->config()->logging());
}

// Pins each exported constant to an exact value, so any change to one shows up here.
TEST(VLTConstantsTest, ExportedValues) {
    EXPECT_EQ(VelotraVersionNumber, 100.0);
    EXPECT_STRNE(VelotraVersionString, "");
    EXPECT_STREQ(VLT_SDK_VERSION, "30104");
    EXPECT_EQ(DEFAULT_TIMEOUT, 5.0);
    EXPECT_EQ(VLT_DEFAULT_AD_EXPIRATION, 3600);
    EXPECT_EQ(VLT_IMPRESSION_CHECKER_TICK_INTERVAL, 0.1f);
    EXPECT_EQ(VLT_PRELOAD_COUNT, 3);
    EXPECT_STREQ(kExtraMinimumStayDuration, "minimum_stay_duration");
    EXPECT_STREQ(kVLTReachabilityChangedNotification, "kNetworkVLTReachabilityChangedNotification");
}

TEST(VLTConstantsTest, AddressesAreTheBuildTimeProductionAddresses) {
    // Without the run-time overrides the provider gives exactly the build's addresses.
    std::string saved[2];
    // These environment variables would override the build's addresses, so they are cleared for
    // the duration of the check.
    const char* names[2] = {"VELOTRA_CAMPAIGN_V3_URL", "VELOTRA_INQUIRY_URL"};
    bool had[2];
    // Each variable's prior value is saved first so it can be put back afterwards.
    for (int i = 0; i < 2; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
        ::unsetenv(names[i]);
    }
    VLTServiceUrlProvider provider(VLTServerConfig::productionConfig());
    EXPECT_EQ(provider.getV3CampaignServiceUrl(), VLT_API_URL);
    EXPECT_EQ(provider.getInquiryServiceUrl(), INQUIRY_URL);
    // Only variables that were set before are restored; those that were absent stay unset. The
    // checks above are EXPECTs, which do not return early, so this restore always runs.
    for (int i = 0; i < 2; ++i) {
        if (had[i]) ::setenv(names[i], saved[i].c_str(), 1);
    }
}

}  // namespace
}  // namespace velotra
