/*
 * Tests the widget's reading and login against a loopback server, a fake device and a
 * configuration that shares one app group. Cases cover unreadable or misplaced archives, a round
 * trip of the profile the host app registers, the adoption of a registered profile and the
 * registration of one without a session. The last test starts this test program again as the
 * widget's process on the same data directory, so both processes use one shared store.
 */
#include <velotra/widget/VLTWidget.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Lib/Auth/MivoAuthLocalDataSource.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Foundation/Archive.h>
#include <velotra/platform/Foundation/Paths.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/KeyValueStore.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velotra {
namespace {

using testing::LoopbackServer;

constexpr const char* kGroup = "group.example.widget";
constexpr const char* kTokenKey = MivoAuthLocalDataSource::kTokenKey;
constexpr const char* kArchiveKey = Velotra::kWidgetUserProfileKey;
// Set only in the second process: the data directory it shares with the first.
constexpr const char* kSharedDataDirVariable = "VELOTRA_TEST_WIDGET_SHARED_DATA_DIR";

// Fetches the suite by name on each call; host and widget reach the same one by using the same
// group.
std::shared_ptr<platform::KeyValueStore> groupStore() { return platform::KeyValueStore::suite(kGroup); }

// The configuration of the host app and of its widget: the same app group.
void configureWithAppGroup() {
    // Host and widget both run this, so both point at the same group.
    auto config = std::make_shared<VLTConfig>("app-1");
    config->setAppGroupId(std::string(kGroup));
    config->setEnableWidget(true);
    Velotra::initializeWithConfig(config);
}

// Dereferences the encoder's result, so it relies on encoding never failing for these
// dictionaries.
platform::Data archiveOf(const Json& dictionary) { return *platform::Archive::encode(dictionary); }

class VLTWidgetTest : public ::testing::Test {
protected:
    // server_ is declared before env_, so it is already constructed when its base URL is read
    // here.
    VLTWidgetTest() : env_(server_.baseUrl()) {}

    void SetUp() override {
        testing::installFakeDevice();
        configureWithAppGroup();
    }

    // Signs the user in as the host app does; the kit archives the profile for widgets.
    std::shared_ptr<VLTUserProfile> registerInHostApp() {
        // The device route hands out session key "sk-new", which the widget's copy must carry; the
        // auth route hands out the token "tok-1".
        server_.on("POST", "/api/v3/devices")
            .respondJson(200, {{"result", {{"session_key", "sk-new"}, {"device_id", 77}}}});
        server_.on("POST", "/v1/auth").respondJson(200, {{"token", "tok-1"}});
        bool registered = false;
        auto observer = platform::NotificationCenter::defaultCenter().addObserver(
            VLTSessionRegisteredNotification, [&](const platform::Notification&) { registered = true; });
        auto profile = std::make_shared<VLTUserProfile>("user-1", 1990, VLTGenderFemale);
        Velotra::setUserProfile(profile);
        // Pumps the run loop until the registered notification sets the flag; the observer lives
        // until the function returns.
        EXPECT_TRUE(testing::pumpUntil([&] { return registered; }));
        // Drains what is still queued on the main loop before the store is checked for the
        // archive.
        platform::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(groupStore()->data(kArchiveKey));
        return profile;
    }

    LoopbackServer server_;
    testing::ServiceEnvironment env_;
};

TEST_F(VLTWidgetTest, NoProfileWithoutAReadableArchiveOfTheGroupAndLoginThenDoesNothing) {
    Json registered = {{"user_id", "user-1"}, {"gender", "M"}, {"session_key", "sk-1"}};
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"nothing stored", [] {}},
        {"stored for another group",
         [&] { platform::KeyValueStore::suite("group.example.other")->set(kArchiveKey, archiveOf(registered)); }},
        {"a text instead of data", [] { groupStore()->set(kArchiveKey, std::string("user-1")); }},
        {"bytes that are no archive", [] { groupStore()->set(kArchiveKey, platform::Data{'{', '}'}); }},
        {"a truncated archive",
         [&] {
             auto data = archiveOf(registered);
             // The last 3 bytes are cut off, so the archive is valid up to its end but cannot be
             // decoded.
             data.resize(data.size() - 3);
             groupStore()->set(kArchiveKey, data);
         }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        // Each case rebuilds the device and configuration, so stores written by an earlier case do
        // not affect the next.
        testing::resetProcess();
        testing::installFakeDevice();
        configureWithAppGroup();
        // A token is seeded so each case can show that a login that finds nothing leaves it alone.
        groupStore()->set(kTokenKey, std::string("tok-app"));
        arrange();
        VLTWidget widget;

        EXPECT_EQ(widget.userProfile(kGroup), nullptr);
        widget.login(kGroup);

        // No profile, not even an empty one that would be registered without a user id.
        EXPECT_EQ(Velotra::sharedInstance()->userProfile(), nullptr);
        EXPECT_FALSE(widget.isLoggedIn());
        EXPECT_EQ(groupStore()->string(kTokenKey), "tok-app");
    }
}

TEST_F(VLTWidgetTest, ArchiveWrittenByTheAppGivesBackTheRegisteredProfile) {
    auto registered = registerInHostApp();

    auto profile = VLTWidget().userProfile(kGroup);

    ASSERT_NE(profile, nullptr);
    // A decoded copy, not the object the host app holds.
    EXPECT_NE(profile, registered);
    EXPECT_EQ(profile->userId(), "user-1");
    EXPECT_EQ(profile->birthYear(), 1990u);
    EXPECT_EQ(profile->gender(), VLTGenderFemale);
    // These come from the host's registration and must survive the archive round trip.
    EXPECT_EQ(profile->adId(), registered->adId());
    EXPECT_EQ(profile->ifv(), registered->ifv());
    ASSERT_TRUE(profile->isSessionRegistered());
    EXPECT_EQ(profile->session()->sessionKey(), "sk-new");
}

TEST_F(VLTWidgetTest, LoginAdoptsARegisteredProfileAndKeepsTheAppsToken) {
    groupStore()->set(kTokenKey, std::string("tok-app"));
    // Its session key makes the profile registered, so login takes the adopting path.
    groupStore()->set(kArchiveKey, archiveOf({{"user_id", "user-1"}, {"gender", "F"}, {"session_key", "sk-1"}}));
    VLTWidget widget;
    ASSERT_FALSE(widget.isLoggedIn());

    widget.login(kGroup);
    platform::RunLoop::main().runUntilIdle();

    EXPECT_TRUE(widget.isLoggedIn());
    auto current = Velotra::sharedInstance()->userProfile();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->userId(), "user-1");
    // Setting it through the facade would have logged out and removed the app's token.
    EXPECT_EQ(groupStore()->string(kTokenKey), "tok-app");
    EXPECT_TRUE(groupStore()->data(kArchiveKey));
    // Adopting needs no server: no registration and no auth request.
    EXPECT_EQ(server_.requestCount(), 0u);

    // The facade's profile decides afterwards.
    Velotra::setUserProfile(nullptr);
    EXPECT_FALSE(widget.isLoggedIn());
}

TEST_F(VLTWidgetTest, AStoredProfileWithoutASessionIsRegistered) {
    // No session key, so login goes through the facade. The server's 500 still lets the profile
    // become current; only the outgoing request is checked.
    groupStore()->set(kArchiveKey, archiveOf({{"user_id", "user-2"}, {"gender", ""}}));
    server_.on("POST", "/api/v3/devices").respondJson(500, Json::object());

    VLTWidget().login(kGroup);

    ASSERT_NE(Velotra::sharedInstance()->userProfile(), nullptr);
    EXPECT_EQ(Velotra::sharedInstance()->userProfile()->userId(), "user-2");
    ASSERT_TRUE(server_.waitForRequests(1));
    EXPECT_EQ(server_.requests()[0].path, "/api/v3/devices");
    EXPECT_EQ(server_.requests()[0].param("user_id"), "user-2");
}

// Runs this test program again as the widget's process, on the same data
// directory, and answers whether it succeeded.
bool runWidgetProcess() {
    // An environment entry of the form NAME=path that carries this process's data directory.
    const std::string dataDir = std::string(kSharedDataDirVariable) + "=" + platform::dataDirectory().string();
    // The filter runs only the second-process test below, which is skipped everywhere else.
    return testing::waitForTestProcess(testing::spawnTestProcess("VLTWidgetSecondProcess.*", {dataDir}));
}

TEST_F(VLTWidgetTest, LoginInTheWidgetsProcessLeavesBothSignedIn) {
    registerInHostApp();

    ASSERT_TRUE(runWidgetProcess()) << "the widget's process failed (its output is above)";

    // The token the host got from /v1/auth is still there after the widget's login.
    EXPECT_EQ(groupStore()->string(kTokenKey), "tok-1");
    EXPECT_TRUE(VLTWidget().isLoggedIn());
}

// The widget's side of the test above; it runs only in the process that test starts.
TEST(VLTWidgetSecondProcess, LogsInWithTheArchiveOfTheApp) {
    const char* shared = std::getenv(kSharedDataDirVariable);
    // Without the variable this is an ordinary run, not the spawned widget process.
    if (!shared) GTEST_SKIP() << "runs as the widget's process of LoginInTheWidgetsProcessLeavesBothSignedIn";
    ::setenv("VELOTRA_DATA_DIR", shared, 1);
    configureWithAppGroup();
    VLTWidget widget;
    EXPECT_FALSE(widget.isLoggedIn());

    widget.login(kGroup);
    platform::RunLoop::main().runUntilIdle();

    EXPECT_TRUE(widget.isLoggedIn());
    ASSERT_NE(Velotra::sharedInstance()->userProfile(), nullptr);
    EXPECT_EQ(Velotra::sharedInstance()->userProfile()->userId(), "user-1");
    EXPECT_EQ(groupStore()->string(kTokenKey), "tok-1");
    // The auth manager sees the host app's token, so adoption left the shared token usable in the
    // widget too.
    EXPECT_EQ(VelotraInternal::sharedInstance()->authManager()->getAuthToken(), "tok-1");
}

}  // namespace
}  // namespace velotra
