/*
 * Drives VLTAuthManager end to end against a LoopbackServer. Each test initialises the kit with a
 * fake device and a configuration, then scripts the replies to "POST /api/v3/devices" and "POST
 * /v1/auth". It sets a profile and waits through registerAndWait, which records the notification
 * and the callbacks in the order they fire. The checks cover the request contents, the stored
 * token, the later Authorization header and the log lines. They also cover the error code of each
 * failing step and the dropping of replies when the profile is replaced midway.
 */
#include <velotra/core/Auth/VLTAuthManager.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Lib/Auth/MivoAuthLocalDataSource.h>
#include <velotra/core/Network/VLTHttpClient.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace velotra {
namespace {

using testing::LoopbackServer;

constexpr const char* kTokenKey = MivoAuthLocalDataSource::kTokenKey;

// Collects one registration's observable results in arrival order; a test can assert both which
// events fired and their sequence.
struct RoadOutcome {
    std::vector<std::string> events;  // "notification", "success", "failure"
    std::shared_ptr<VLTUserProfile> profile;
    std::optional<VLTError> error;
    bool notificationObjectIsManager = false;
    // Finished once either callback has fired; the notification alone does not finish it.
    bool finished() const { return profile || error; }
};

class VLTAuthManagerTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so server_ exists before env_ reads its base
    // URL.
    VLTAuthManagerTest() : env_(server_.baseUrl()) {}

    void SetUp() override {
        testing::installFakeDevice();
        // The third argument turns logging on; LogOutLinesGoThroughTheGate relies on it and later
        // passes false to silence the lines.
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-7", 1, true));
        store()->remove(kTokenKey);  // the store's file outlives a test
    }

    void TearDown() override { store()->remove(kTokenKey); }

    std::shared_ptr<VLTAuthManager> manager() { return VelotraInternal::sharedInstance()->authManager(); }
    std::shared_ptr<platform::KeyValueStore> store() {
        return VelotraInternal::sharedInstance()->provider()->userDefaults();
    }

    static std::shared_ptr<VLTUserProfile> makeProfile(const std::string& userId) {
        // Birth year and gender are checked later as the parameters "1990" and "F".
        auto profile = std::make_shared<VLTUserProfile>(userId, 1990, VLTGenderFemale);
        profile->setAdId("AD-ID-1");
        profile->setIfv("IFV-1");
        return profile;
    }

    // Registers the manager's current profile and waits for an outcome.
    std::shared_ptr<RoadOutcome> registerAndWait(bool expectOutcome = true) {
        auto outcome = std::make_shared<RoadOutcome>();
        auto m = manager();
        // The observer is held in a local, so it listens only while this call runs.
        auto observer = platform::NotificationCenter::defaultCenter().addObserver(
            VLTSessionRegisteredNotification, [outcome, m](const platform::Notification& n) {
                outcome->events.push_back("notification");
                // The aliasing pointer lets isObject compare identity with the manager that
                // posted.
                outcome->notificationObjectIsManager = n.isObject(std::shared_ptr<void>(m));
            });
        m->registerUserProfile(
            [outcome](std::shared_ptr<VLTUserProfile> p) {
                outcome->events.push_back("success");
                outcome->profile = std::move(p);
            },
            [outcome](const VLTError& e) {
                outcome->events.push_back("failure");
                outcome->error = e;
            });
        // Tests that expect a dropped reply pass false and do their own pumping, since no callback
        // would ever finish the wait.
        if (expectOutcome) {
            // pumpUntil runs the main loop, through which the replies arrive.
            EXPECT_TRUE(testing::pumpUntil([&] { return outcome->finished(); }));
        }
        return outcome;
    }

    void scriptHappyRoad(const std::string& token = "tok-123") {
        server_.on("POST", "/api/v3/devices")
            .respondJson(200, {{"result", {{"session_key", "sk-1"}, {"device_id", 4242}}}});
        server_.on("POST", "/v1/auth").respondJson(200, {{"token", token}});
    }

    LoopbackServer server_;
    testing::ServiceEnvironment env_;
};

TEST_F(VLTAuthManagerTest, WholeRoadRegistersLogsInStoresTokenAndLaterRequestsCarryIt) {
    testing::LogCapture log;
    scriptHappyRoad();
    server_.on("GET", "/v1/balance").respondJson(200, {{"amount", 10}});
    auto profile = makeProfile("user-1");
    manager()->setUserProfile(profile);

    auto outcome = registerAndWait();

    ASSERT_FALSE(outcome->error);
    // The notification must come before onSuccess.
    EXPECT_EQ(outcome->events, (std::vector<std::string>{"notification", "success"}));
    EXPECT_TRUE(outcome->notificationObjectIsManager);
    EXPECT_EQ(outcome->profile, profile);
    ASSERT_TRUE(profile->isSessionRegistered());
    EXPECT_EQ(profile->session()->sessionKey(), "sk-1");
    EXPECT_EQ(profile->session()->deviceId(), "4242");
    EXPECT_EQ(store()->string(kTokenKey), "tok-123");
    EXPECT_EQ(manager()->getAuthToken(), "tok-123");

    auto requests = server_.requests();
    // Only the device registration and the login reach the server; the token removal is local.
    ASSERT_EQ(requests.size(), 2u);
    const auto& devices = requests[0];
    EXPECT_EQ(devices.method, "POST");
    EXPECT_EQ(devices.path, "/api/v3/devices");
    EXPECT_EQ(devices.param("user_id"), "user-1");
    EXPECT_EQ(devices.param("birth_year"), "1990");
    EXPECT_EQ(devices.param("gender"), "F");
    EXPECT_EQ(devices.param("ad_id"), "AD-ID-1");
    // The devices call carries no Authorization header: no token is stored before the login.
    EXPECT_FALSE(devices.header("Authorization"));

    const auto& login = requests[1];
    EXPECT_EQ(login.path, "/v1/auth");
    EXPECT_EQ(login.header("Content-Type"), "application/json");
    auto body = Json::parse(login.body);
    EXPECT_EQ(body["app_id"], "app-7");
    EXPECT_EQ(body["publisher_user_id"], "user-1");
    EXPECT_EQ(body["ifa"], "AD-ID-1");
    EXPECT_EQ(body["ifv"], "IFV-1");

    // A later request to the kit's servers carries the bearer token.
    bool answered = false;
    // Either outcome counts as answered; only the header of the last request matters.
    Velotra::sharedInstance()->getCurrentPoint([&](std::int64_t) { answered = true; },
                                               [&](const platform::Error&) { answered = true; });
    ASSERT_TRUE(testing::pumpUntil([&] { return answered; }));
    EXPECT_EQ(server_.requests().back().header("Authorization"), "Bearer tok-123");

    // The token never reaches the log.
    EXPECT_FALSE(log.contains("tok-123"));
}

// The login reads the configuration's app id when it starts, not when the
// manager was made.
TEST_F(VLTAuthManagerTest, TheLoginCarriesTheAppIdConfiguredThen) {
    scriptHappyRoad();
    // Taken before re-initialising, so the app id cannot have been fixed when the manager was
    // made.
    auto made = manager();
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-8"));
    made->setUserProfile(makeProfile("user-1"));
    ASSERT_FALSE(registerAndWait()->error);
    auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Json::parse(requests[1].body)["app_id"], "app-8");
}

TEST_F(VLTAuthManagerTest, LogOutRemovesTheTokenAndKeepsTheSession) {
    scriptHappyRoad();
    server_.on("GET", "/v1/balance").respondJson(200, {{"amount", 10}});
    auto profile = makeProfile("user-1");
    manager()->setUserProfile(profile);
    registerAndWait();
    ASSERT_EQ(store()->string(kTokenKey), "tok-123");

    // Checked right after the call without pumping: in this setup the logout has finished by the
    // time it returns.
    manager()->unregisterUserProfile();

    EXPECT_FALSE(store()->string(kTokenKey));
    EXPECT_FALSE(manager()->getAuthToken());
    EXPECT_TRUE(profile->isSessionRegistered());
    bool answered = false;
    Velotra::sharedInstance()->getCurrentPoint([&](std::int64_t) { answered = true; },
                                               [&](const platform::Error&) { answered = true; });
    ASSERT_TRUE(testing::pumpUntil([&] { return answered; }));
    EXPECT_FALSE(server_.requests().back().header("Authorization"));
    EXPECT_FALSE(server_.requests().back().header("accept-encoding"));
}

TEST_F(VLTAuthManagerTest, LogOutLinesGoThroughTheGate) {
    store()->set(kTokenKey, std::string("tok-1"));
    {
        testing::LogCapture log;
        manager()->unregisterUserProfile();  // the configuration has logging on
        // Exactly one line, with the kit's prefix, and nothing that carries the token.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"[Velotra] logout"});
    }
    {
        // The store cannot be written: a file stands where its folder goes.
        store()->set(kTokenKey, std::string("tok-2"));
        const auto folder = store()->path().parent_path();
        // A file where the store's folder should be makes the token removal fail, so exactly one
        // "logout failed" and no "logout" are expected.
        std::filesystem::remove_all(folder);
        { std::ofstream blocker(folder); }
        testing::LogCapture log;
        manager()->unregisterUserProfile();
        const auto lines = log.lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Velotra] logout failed"), 1) << ::testing::PrintToString(lines);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Velotra] logout"), 0);
        // Removes the blocking file before the last block.
        std::filesystem::remove(folder);
    }
    // With logging off, even a successful logout writes nothing.
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-7", 1, false));
    testing::LogCapture log;
    manager()->unregisterUserProfile();
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(VLTAuthManagerTest, ALoginTimeOutGivesCodeThree) {
    server_.on("POST", "/api/v3/devices")
        .respondJson(200, {{"result", {{"session_key", "sk-1"}, {"device_id", 1}}}});
    server_.on("POST", "/v1/auth").neverAnswer();
    // The login never answers, so the shortened client time-out must surface as code 3 after both
    // requests were sent.
    velotra::testing::VLTHttpClientTestAccess::capTimeouts(0.3);  // the login's own 5 s, shortened
    manager()->setUserProfile(makeProfile("user-1"));

    auto outcome = registerAndWait();

    EXPECT_EQ(outcome->events, std::vector<std::string>{"failure"});
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code(), VLTErrorCodeTimeout);
    EXPECT_EQ(server_.requestCount(), 2u);
}

// One failing step: the scripted replies for both calls, the code onFailure must receive, and
// whether the login request should have gone out.
struct FailureCase {
    const char* name;
    int devicesStatus;
    Json devicesBody;
    int authStatus;
    Json authBody;
    std::int32_t expectedCode;
    bool loginSent;
};

TEST_F(VLTAuthManagerTest, EachFailingStepReportsItsCodePostsNothingAndLeavesNoTokenOrSession) {
    const Json session = {{"result", {{"session_key", "sk-1"}, {"device_id", 1}}}};
    // The devices failures keep their codes: 503 gives server error and 400 gives invalid request.
    // Every login failure gives code 0, whatever its status.
    const FailureCase cases[] = {
        {"devices server error", 503, Json::object(), 200, {{"token", "t"}}, VLTErrorCodeServerError, false},
        {"devices refused", 400, Json::object(), 200, {{"token", "t"}}, VLTErrorCodeInvalidRequest, false},
        {"devices reply not JSON", 200, "not json", 200, {{"token", "t"}}, VLTErrorCodeUnknown, false},
        // A registration that yields no session key has failed: no login.
        {"devices reply without result", 200, {{"ok", 1}}, 200, {{"token", "t"}}, VLTErrorCodeUnknown, false},
        {"devices result that is text", 200, {{"result", "x"}}, 200, {{"token", "t"}}, VLTErrorCodeUnknown, false},
        {"devices result without a key", 200, {{"result", {{"device_id", 7}}}}, 200, {{"token", "t"}},
         VLTErrorCodeUnknown, false},
        {"login server error keeps code 0", 200, session, 500, Json::object(), VLTErrorCodeUnknown, true},
        {"login refused", 200, session, 401, Json::object(), VLTErrorCodeUnknown, true},
        {"login reply without token", 200, session, 200, {{"result", "ok"}}, VLTErrorCodeUnknown, true},
        {"login reply with an empty token", 200, session, 200, {{"token", ""}}, VLTErrorCodeUnknown, true},
    };
    // Each case gets a fresh server, environment and process, so no token, profile or registration
    // leaks between cases; these locals shadow the fixture's members.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        testing::ServiceEnvironment env(server.baseUrl());
        testing::resetProcess();
        testing::installFakeDevice();
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-7"));
        store()->remove(kTokenKey);
        // A string body is sent raw so the reply is not valid JSON.
        if (c.devicesBody.is_string())
            server.on("POST", "/api/v3/devices").respond(c.devicesStatus, c.devicesBody.get<std::string>());
        else
            server.on("POST", "/api/v3/devices").respondJson(c.devicesStatus, c.devicesBody);
        server.on("POST", "/v1/auth").respondJson(c.authStatus, c.authBody);
        // An earlier user's token.
        store()->set(kTokenKey, std::string("stale-token"));
        auto profile = makeProfile("user-1");
        manager()->setUserProfile(profile);

        auto outcome = registerAndWait();

        EXPECT_EQ(outcome->events, std::vector<std::string>{"failure"});
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code(), c.expectedCode);
        EXPECT_EQ(server.requestCount(), c.loginSent ? 2u : 1u);
        EXPECT_FALSE(store()->string(kTokenKey));
        // No case may leave a session on the profile.
        EXPECT_FALSE(profile->isSessionRegistered());
    }
}

TEST_F(VLTAuthManagerTest, NoProfileCallsNeitherCallbackAndSendsNothing) {
    testing::LogCapture log;
    bool called = false;
    manager()->registerUserProfile([&](auto) { called = true; }, [&](const VLTError&) { called = true; });
    // Gives any posted callback time to run before asserting none did.
    testing::pumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(called);
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_TRUE(log.contains("Failed to register user profile. UserProfile is nil."));
}

TEST_F(VLTAuthManagerTest, DevicesReplyForAReplacedProfileIsDropped) {
    scriptHappyRoad();
    auto first = makeProfile("user-1");
    auto second = makeProfile("user-2");
    manager()->setUserProfile(first);
    // Returns at once; the replacement below happens before the loop can deliver the devices
    // reply.
    auto outcome = registerAndWait(false);
    // Replaced before the reply can arrive (replies come through the main queue).
    manager()->setUserProfile(second);

    // Waits until the registration was sent, then pumps long enough for its reply to be processed
    // and dropped.
    ASSERT_TRUE(server_.waitForRequests(1));
    testing::pumpFor(std::chrono::milliseconds(200));

    EXPECT_TRUE(outcome->events.empty());
    EXPECT_FALSE(first->session());
    EXPECT_FALSE(second->session());
    // A dropped devices reply starts no login.
    EXPECT_EQ(server_.requestCount(), 1u);  // no login for a dropped reply
}

TEST_F(VLTAuthManagerTest, LoginReplyForAReplacedProfileIsNotStored) {
    server_.on("POST", "/api/v3/devices")
        .respondJson(200, {{"result", {{"session_key", "sk-1"}, {"device_id", 1}}}});
    auto second = makeProfile("user-2");
    auto m = manager();
    // The host replaces the profile (and logs out) while the login is under way.
    server_.on("POST", "/v1/auth").handle([m, second](const testing::RecordedRequest&) {
        m->setUserProfile(second);
        testing::ScriptedReply reply;
        reply.body = R"({"token":"old-user-token"})";
        return reply;
    });
    manager()->setUserProfile(makeProfile("user-1"));
    auto outcome = registerAndWait(false);

    ASSERT_TRUE(testing::pumpUntil([&] { return server_.requestCount() >= 2; }));
    testing::pumpFor(std::chrono::milliseconds(200));

    EXPECT_TRUE(outcome->events.empty());
    // The login's token must not be stored for the replaced user, and getAuthToken must agree with
    // the store.
    EXPECT_FALSE(store()->string(kTokenKey));
    EXPECT_FALSE(manager()->getAuthToken());
}

}  // namespace
}  // namespace velotra
