/*
 * Exercises the facade's profile road and point queries end to end against a loopback server with
 * a fake device. The tests cover registration, logout, widget archives, the tracking prompt's
 * ordering, token isolation between users and the parsing of point replies. Tests that vary the
 * configuration or the tracking status call resetProcess per case, so that state built once starts
 * afresh. Each test scripts the server's replies and pumps the main run loop until the awaited
 * callback or notification has happened.
 */
#include <velotra/core/Velotra.h>

#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/core/Article/VLTArticleLoader.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Lib/Auth/MivoAuthLocalDataSource.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/platform/Foundation/Archive.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/KeyValueStore.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/Services/TrackingAuthorization.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ReplyLatch.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <thread>

namespace velotra {
namespace {

using testing::LoopbackServer;

// The auth data source's key for the stored token, used to seed, clear and check the token
// directly.
constexpr const char* kTokenKey = MivoAuthLocalDataSource::kTokenKey;

std::shared_ptr<platform::KeyValueStore> sharedStore() {
    // As the widget test checks, this is the app group's suite when there is one and the standard
    // store otherwise.
    return VelotraInternal::sharedInstance()->provider()->userDefaults();
}

std::shared_ptr<VLTUserProfile> registeredProfile(const std::string& userId) {
    auto profile = std::make_shared<VLTUserProfile>(userId);
    // The profile already holds a session, so setUserProfile takes the logout branch instead of
    // registering.
    profile->setSession(std::make_shared<VLTSession>("sk-old", "1"));
    return profile;
}

// Answers the prompt on a thread of its own, which has ended when
// requestAuthorization returns.
class PromptOnOtherThread : public platform::TrackingAuthorization {
public:
    void requestAuthorization(Completion completion) override {
        ++prompts;
        // join makes the completion, and the main-queue post it causes, finish before
        // requestAuthorization returns. The road is therefore reliably waiting on the main queue
        // when the test goes on.
        std::thread([completion] {
            if (completion) completion(platform::TrackingAuthorizationStatus::Authorized);
        }).join();
    }
    // Counts the prompts shown, for the checks of whether one was asked.
    int prompts = 0;
};

class VelotraSessionTest : public ::testing::Test {
protected:
    // server_ is declared before env_, so the address exists when env_ is built.
    VelotraSessionTest() : env_(server_.baseUrl()) {}

    void SetUp() override { testing::installFakeDevice(); }
    // Removes the token so the next test does not start signed in.
    void TearDown() override { sharedStore()->remove(kTokenKey); }

    void configure(std::shared_ptr<VLTConfig> config = std::make_shared<VLTConfig>("app-1")) {
        Velotra::initializeWithConfig(std::move(config));
        // The token is cleared after initialising, since the store may still hold one from an
        // earlier test.
        sharedStore()->remove(kTokenKey);
    }

    void scriptHappyRoad() {
        // The device registration replies with session key sk-new and device id 77, then the login
        // returns tok-1: two requests per registration.
        server_.on("POST", "/api/v3/devices")
            .respondJson(200, {{"result", {{"session_key", "sk-new"}, {"device_id", 77}}}});
        server_.on("POST", "/v1/auth").respondJson(200, {{"token", "tok-1"}});
    }

    LoopbackServer server_;
    testing::ServiceEnvironment env_;
};

TEST_F(VelotraSessionTest, WidgetArchiveIsWrittenOnlyWhenEnabledWithAnAppGroup) {
    struct Case {
        const char* name;
        bool enableWidget;
        std::optional<std::string> appGroupId;
        bool archived;
    };
    const Case cases[] = {
        {"enabled with an app group", true, "group.example.one", true},
        {"disabled with an app group", false, "group.example.two", false},
        {"enabled without an app group", true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the process, since the provider reads the app-group id only once, when
        // it is created.
        testing::resetProcess();
        testing::installFakeDevice();
        scriptHappyRoad();
        auto config = std::make_shared<VLTConfig>("app-1");
        config->setEnableWidget(c.enableWidget);
        config->setAppGroupId(c.appGroupId);
        configure(config);
        bool registered = false;
        // The observer lives to the end of the iteration; the notification marks the registration
        // as done.
        auto observer = platform::NotificationCenter::defaultCenter().addObserver(
            VLTSessionRegisteredNotification, [&](const platform::Notification&) { registered = true; });
        auto profile = std::make_shared<VLTUserProfile>("user-1", 1985, VLTGenderMale);

        Velotra::setUserProfile(profile);
        ASSERT_TRUE(testing::pumpUntil([&] { return registered; }));
        // Runs what the main queue still holds, so work queued after the notification is done
        // before the store is read.
        platform::RunLoop::main().runUntilIdle();

        EXPECT_EQ(Velotra::sharedInstance()->userProfile(), profile);
        // The token lives in the shared store: the app group's suite when there is one.
        auto store = c.appGroupId ? platform::KeyValueStore::suite(*c.appGroupId) : platform::KeyValueStore::standard();
        EXPECT_EQ(store, sharedStore());
        EXPECT_EQ(store->string(kTokenKey), "tok-1");
        auto archive = store->data(Velotra::kWidgetUserProfileKey);
        // Only the first case, enabled with an app group, writes an archive.
        ASSERT_EQ(archive.has_value(), c.archived);
        if (archive) {
            auto dictionary = platform::Archive::decode(*archive);
            ASSERT_TRUE(dictionary);
            EXPECT_EQ((*dictionary)["user_id"], "user-1");
            EXPECT_EQ((*dictionary)["gender"], "M");
            // The archive carries the new session key from the device registration, so it was
            // written after registering.
            EXPECT_EQ((*dictionary)["session_key"], "sk-new");
            // Leaves the suite without an archive for later cases and tests.
            store->remove(Velotra::kWidgetUserProfileKey);
        }
        store->remove(kTokenKey);
    }
}

TEST_F(VelotraSessionTest, ProfileHoldingASessionOrNoProfileLogsOut) {
    configure();
    // A profile holding a session, then null: both take the logout branch.
    for (auto profile : {registeredProfile("user-1"), std::shared_ptr<VLTUserProfile>()}) {
        sharedStore()->set(kTokenKey, std::string("tok-old"));
        Velotra::setUserProfile(profile);
        // Checked right after the call, because logging out is synchronous.
        EXPECT_FALSE(sharedStore()->string(kTokenKey));
        EXPECT_EQ(Velotra::sharedInstance()->userProfile(), profile);
        if (profile) {
            // Logging out leaves the profile's own session untouched.
            EXPECT_EQ(profile->session()->sessionKey(), "sk-old");
        }
    }
    testing::pumpFor(std::chrono::milliseconds(20));
    // After a short pump the server has seen no request, because logging out is local.
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(VelotraSessionTest, SigningOutRemovesTheWidgetArchiveAndAProfileHoldingASessionKeepsIt) {
    // The registration must succeed, so the archive gets written in the app group's suite named
    // below.
    scriptHappyRoad();
    auto config = std::make_shared<VLTConfig>("app-1");
    config->setEnableWidget(true);
    config->setAppGroupId(std::string("group.example.signout"));
    configure(config);
    auto store = platform::KeyValueStore::suite("group.example.signout");
    bool registered = false;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        VLTSessionRegisteredNotification, [&](const platform::Notification&) { registered = true; });
    Velotra::setUserProfile(std::make_shared<VLTUserProfile>("user-1"));
    ASSERT_TRUE(testing::pumpUntil([&] { return registered; }));
    platform::RunLoop::main().runUntilIdle();
    // Registration with widgets on and an app group wrote the archive.
    ASSERT_TRUE(store->data(Velotra::kWidgetUserProfileKey));

    // A profile holding a session logs out and removes the token, but keeps the archive.
    Velotra::setUserProfile(registeredProfile("user-1"));
    EXPECT_FALSE(store->string(kTokenKey));
    EXPECT_TRUE(store->data(Velotra::kWidgetUserProfileKey));

    // Otherwise a widget would go on as the user who signed out.
    Velotra::setUserProfile(nullptr);
    EXPECT_FALSE(store->data(Velotra::kWidgetUserProfileKey));
}

TEST_F(VelotraSessionTest, AnAdoptedProfileKeepsTheTokenAndWinsOverARoadWaitingForThePrompt) {
    configure();
    // A token stored by the app; it must survive both calls.
    sharedStore()->set(kTokenKey, std::string("tok-app"));
    auto tracking = std::make_shared<PromptOnOtherThread>();
    velotra::testing::ServicesTestAccess::setTrackingAuthorization(tracking);
    auto adopted = registeredProfile("user-2");

    Velotra::setUserProfile(registeredProfile("user-1"), true);  // waits on the main queue
    // Adopting bumps the generation, so the queued road sees a newer number and is dropped.
    VelotraInternal::sharedInstance()->adoptUserProfile(adopted);
    platform::RunLoop::main().runUntilIdle();

    EXPECT_EQ(Velotra::sharedInstance()->userProfile(), adopted);
    // The adopted profile did not log out and the dropped road never ran, so the app's token is
    // still there.
    EXPECT_EQ(sharedStore()->string(kTokenKey), "tok-app");
}

TEST_F(VelotraSessionTest, TrackingPromptOnlyWhenAskedAndUndecidedThenRoadGoesOnOnTheMainQueue) {
    struct Case {
        const char* name;
        bool flag;
        platform::TrackingAuthorizationStatus status;
        bool prompted;
    };
    using S = platform::TrackingAuthorizationStatus;
    // Only the asked-and-undecided case prompts; an already decided status or an unset flag runs
    // the road at once.
    const Case cases[] = {
        {"asked, undecided", true, S::NotDetermined, true},
        {"asked, already denied", true, S::Denied, false},
        {"asked, already authorised", true, S::Authorized, false},
        {"not asked", false, S::NotDetermined, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset starts each case with no profile held, which the prompted case relies on.
        testing::resetProcess();
        testing::installFakeDevice();
        configure();
        auto tracking = std::make_shared<PromptOnOtherThread>();
        tracking->setStatus(c.status);
        velotra::testing::ServicesTestAccess::setTrackingAuthorization(tracking);
        auto profile = registeredProfile("user-1");

        Velotra::setUserProfile(profile, c.flag);

        EXPECT_EQ(tracking->prompts, c.prompted ? 1 : 0);
        if (c.prompted) {
            // The prompt has answered on its own thread; the road waits for the main queue.
            EXPECT_EQ(Velotra::sharedInstance()->userProfile(), nullptr);
            platform::RunLoop::main().runUntilIdle();
        }
        // Without a prompt the profile is set synchronously; with one, it is set after the main
        // queue has run.
        EXPECT_EQ(Velotra::sharedInstance()->userProfile(), profile);
    }
}

TEST_F(VelotraSessionTest, AProfileSetWhileThePromptIsShownIsNotOverwrittenByTheEarlierOne) {
    configure();
    auto tracking = std::make_shared<PromptOnOtherThread>();
    velotra::testing::ServicesTestAccess::setTrackingAuthorization(tracking);
    auto earlier = registeredProfile("user-1");
    auto later = registeredProfile("user-2");

    Velotra::setUserProfile(earlier, true);  // the prompt's answer waits on the main queue
    Velotra::setUserProfile(later);
    // Running the queue lets the earlier road see that a later call changed the generation, and it
    // drops itself.
    platform::RunLoop::main().runUntilIdle();

    EXPECT_EQ(tracking->prompts, 1);
    // Only one prompt, because the later call had no flag.
    EXPECT_EQ(Velotra::sharedInstance()->userProfile(), later);
}

// The bearer header of a balance query made now, once it has been answered.
std::optional<std::string> authorizationOfABalanceQuery(LoopbackServer& server) {
    // Either callback ends the wait. The request log is then scanned newest first for the balance
    // query's Authorization header.
    bool answered = false;
    Velotra::sharedInstance()->getCurrentPoint([&](std::int64_t) { answered = true; },
                                               [&](const platform::Error&) { answered = true; });
    EXPECT_TRUE(testing::pumpUntil([&] { return answered; }));
    const auto requests = server.requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
        if (it->path == "/v1/balance") return it->header("Authorization");
    // Reached only if the server never saw a balance query.
    ADD_FAILURE() << "no balance query was sent";
    return std::nullopt;
}

TEST_F(VelotraSessionTest, ASwitchOfUserNeverSendsThePreviousUsersTokenAndAFailedLoginLeavesNone) {
    // The environment is given as the number 1 and logging is on, so the failure message reaches
    // the captured log.
    configure(std::make_shared<VLTConfig>("app-1", 1, true));
    server_.on("POST", "/api/v3/devices").respondJson(200, {{"result", {{"session_key", "sk"}, {"device_id", 1}}}});
    // Login succeeds only for user-1; any other publisher_user_id gets a 500.
    server_.on("POST", "/v1/auth").handle([](const testing::RecordedRequest& request) {
        testing::ScriptedReply reply;
        const auto user = Json::parse(request.body).value("publisher_user_id", "");
        if (user == "user-1") {
            reply.body = R"({"token":"tok1-user-1"})";
        } else {
            reply.status = 500;
            reply.body = "{}";
        }
        return reply;
    });
    server_.on("GET", "/v1/balance").respondJson(200, {{"amount", 10}});
    int notified = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        VLTSessionRegisteredNotification, [&](const platform::Notification&) { ++notified; });
    auto a = std::make_shared<VLTUserProfile>("user-1");
    Velotra::setUserProfile(a);
    ASSERT_TRUE(testing::pumpUntil([&] { return notified == 1; }));
    // A is signed in with its token stored.
    ASSERT_EQ(sharedStore()->string(kTokenKey), "tok1-user-1");

    testing::LogCapture log;
    auto b = std::make_shared<VLTUserProfile>("user-2");
    // B has no session, so registration starts. A balance query asked meanwhile must go out
    // without a bearer header, not with A's token.
    Velotra::setUserProfile(b);
    // Asked while B's registration is under way.
    EXPECT_EQ(authorizationOfABalanceQuery(server_), std::nullopt);

    // B's login fails with a 500, which ends in the road's failure log line.
    ASSERT_TRUE(testing::pumpUntil([&] { return log.contains("Failed to register user profile"); }));
    // No second notification, no token and B still unregistered; a later query again carries no
    // header.
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(sharedStore()->string(kTokenKey));
    EXPECT_FALSE(b->isSessionRegistered());
    EXPECT_EQ(authorizationOfABalanceQuery(server_), std::nullopt);
}

TEST_F(VelotraSessionTest, OneProfileSetTwiceWhileItRegistersIsRegisteredOnce) {
    configure();
    scriptHappyRoad();
    int notified = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        VLTSessionRegisteredNotification, [&](const platform::Notification&) { ++notified; });
    auto profile = std::make_shared<VLTUserProfile>("user-1");

    Velotra::setUserProfile(profile);
    // The same profile is set again while its first registration is in flight.
    Velotra::setUserProfile(profile);
    ASSERT_TRUE(testing::pumpUntil([&] { return notified > 0; }));
    platform::RunLoop::main().runUntilIdle();

    // The second call did not start a second registration: one notification and one token.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(server_.requestCount(), 2u);  // one "devices", one "auth"
    EXPECT_TRUE(profile->isSessionRegistered());
    EXPECT_EQ(sharedStore()->string(kTokenKey), "tok-1");
}

// A reply to a request made for one user that arrives after another user
// signed in, or after sign-out, is not handed over as the current user's:
// the caller hears a failure. The balance, a page of ads and a page of
// articles, each asked for by A.
TEST_F(VelotraSessionTest, ARequestsReplyIsNeverHandedToTheUserSignedInAfterIt) {
    configure();
    server_.on("POST", "/api/v3/devices").respondJson(200, {{"result", {{"session_key", "sk"}, {"device_id", 1}}}});
    server_.on("POST", "/v1/auth").handle([](const testing::RecordedRequest& request) {
        testing::ScriptedReply reply;
        // Each user's token is tok- followed by the posted user id, so signIn can wait for that
        // exact token.
        reply.body = Json{{"token", "tok-" + Json::parse(request.body).value("publisher_user_id", "")}}.dump();
        return reply;
    });
    // Sets a fresh profile for the user and waits until that user's token is stored.
    auto signIn = [&](const std::string& userId) {
        Velotra::setUserProfile(std::make_shared<VLTUserProfile>(userId));
        return testing::pumpUntil([&] { return sharedStore()->string(kTokenKey) == "tok-" + userId; });
    };
    // Each query writes "value" or "failure <domain> <code>".
    using Ask = std::function<void(std::optional<std::string>& outcome)>;
    // The three queries share one shape so the same case loop can drive each of them.
    const Ask balance = [](std::optional<std::string>& outcome) {
        Velotra::sharedInstance()->getCurrentPoint(
            [&](std::int64_t point) { outcome = "value " + std::to_string(point); },
            [&](const platform::Error& e) { outcome = "failure " + e.domain + " " + std::to_string(e.code); });
    };
    const Ask ads = [](std::optional<std::string>& outcome) {
        VLTAdLoader::create("unit-1")->loadAds(
            1, [&](std::vector<std::shared_ptr<VLTAd>> page) { outcome = "value " + std::to_string(page.size()); },
            [&](const VLTError& e) { outcome = "failure code " + std::to_string(e.code()); });
    };
    const Ask articles = [](std::optional<std::string>& outcome) {
        VLTArticleLoader::create("unit-1")->loadArticles(
            1, [&](std::vector<std::shared_ptr<VLTArticle>> page) { outcome = "value " + std::to_string(page.size()); },
            [&](const VLTError& e) { outcome = "failure code " + std::to_string(e.code()); });
    };
    struct Case {
        const char* name;
        const char* path;
        Json reply;
        Ask ask;
        bool signOut;  // else B signs in
        const char* heard;
    } cases[] = {
        {"balance, B signed in", "/v1/balance", {{"amount", 100}}, balance, false, "failure MivoPointUseCase 1"},
        {"balance, signed out", "/v1/balance", {{"amount", 100}}, balance, true, "failure MivoPointUseCase 1"},
        {"ads, B signed in", "/api/v3/ads", {{"result", {{"ads", {{{"id", 1}}}}}}}, ads, false, "failure code 2"},
        {"articles, signed out", "/api/v3/content/articles", {{"result", {{"articles", {{{"id", 1}}}}}}}, articles,
         true, "failure code 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(signIn("user-A"));
        // The latch holds the scripted reply until release, so the server answers only after the
        // user has changed.
        testing::ReplyLatch latch;
        const Json reply = c.reply;
        server_.on("GET", c.path).handle(latch.answer([reply](const testing::RecordedRequest&) {
            testing::ScriptedReply r;
            r.body = reply.dump();
            return r;
        }));
        std::optional<std::string> heard;
        const std::size_t sent = server_.requestCount();
        c.ask(heard);
        // Waits until the query has reached the server, so the switch falls between asking and
        // answering.
        ASSERT_TRUE(server_.waitForRequests(sent + 1));
        if (c.signOut) {
            Velotra::setUserProfile(nullptr);
        } else {
            ASSERT_TRUE(signIn("user-B"));
        }
        latch.release();
        ASSERT_TRUE(testing::pumpUntil([&] { return heard.has_value(); }));
        // Balance failures carry the point use case's domain and code 1; the loaders report code
        // 2.
        EXPECT_EQ(heard, c.heard);

        // Asked and answered for the same user, the reply is delivered.
        ASSERT_TRUE(signIn("user-A"));
        heard.reset();
        c.ask(heard);
        ASSERT_TRUE(testing::pumpUntil([&] { return heard.has_value(); }));
        // rfind at position 0 tests that the outcome starts with "value".
        EXPECT_EQ(heard->rfind("value", 0), 0u) << *heard;
    }
}

// Records which callback ran and with what value, for the point-query tests.
struct PointOutcome {
    bool done = false;
    std::optional<std::int64_t> point;
    std::optional<VLTPointConfig> config;
    std::optional<platform::Error> error;
};

TEST_F(VelotraSessionTest, CurrentPointReadsTheWholeAmountAndAReplyWithoutOneFails) {
    configure();
    // Numbers and numeric strings are read whole, including negatives and 3,000,000,000, which
    // needs 64 bits. A missing amount, null, text, booleans and arrays fail.
    const std::pair<Json, std::optional<std::int64_t>> cases[] = {
        {{{"amount", 1200}}, 1200},
        {{{"amount", "1200"}}, 1200},
        {{{"amount", 3'000'000'000}}, 3'000'000'000},
        {{{"amount", -5}}, -5},
        // No amount is no balance: the host hears a failure, not 0.
        {Json::object(), std::nullopt},
        {{{"amount", nullptr}}, std::nullopt},
        {{{"amount", "many"}}, std::nullopt},
        {{{"amount", true}}, std::nullopt},
        {{{"amount", false}}, std::nullopt},
        {{{"amount", Json::array({5})}}, std::nullopt},
    };
    for (const auto& [reply, expected] : cases) {
        SCOPED_TRACE(reply.dump());
        // Each case scripts the route anew before asking.
        server_.on("GET", "/v1/balance").respondJson(200, reply);
        PointOutcome outcome;
        Velotra::sharedInstance()->getCurrentPoint(
            [&](std::int64_t point) {
                outcome.done = true;
                outcome.point = point;
            },
            [&](const platform::Error& error) {
                outcome.done = true;
                outcome.error = error;
            });
        ASSERT_TRUE(testing::pumpUntil([&] { return outcome.done; }));
        EXPECT_EQ(outcome.point, expected);
        // Exactly one of value and error arrives.
        EXPECT_EQ(outcome.error.has_value(), !expected.has_value());
    }
    // Sent without any parameters.
    for (const auto& request : server_.requests()) {
        // This also shows that no other route was called.
        EXPECT_EQ(request.path, "/v1/balance");
        EXPECT_EQ(request.query, "");
    }
}

TEST_F(VelotraSessionTest, PointConfigIsConvertedAndMissingFieldsAreZero) {
    configure();
    // Text numbers are converted; an absent auto_redeem and point_rate become false and 0.
    const std::pair<Json, std::tuple<std::int32_t, bool, std::int32_t>> cases[] = {
        {{{"min_redeem_amount", 1000}, {"auto_redeem", true}, {"point_rate", 10}}, {1000, true, 10}},
        {{{"min_redeem_amount", "500"}}, {500, false, 0}},
    };
    for (const auto& [reply, expected] : cases) {
        SCOPED_TRACE(reply.dump());
        server_.on("GET", "/v1/app-config").respondJson(200, reply);
        PointOutcome outcome;
        Velotra::sharedInstance()->getPointConfig(
            [&](const VLTPointConfig& config) {
                outcome.done = true;
                outcome.config = config;
            },
            [&](const platform::Error& error) {
                outcome.done = true;
                outcome.error = error;
            });
        ASSERT_TRUE(testing::pumpUntil([&] { return outcome.done; }));
        ASSERT_TRUE(outcome.config);
        EXPECT_EQ(outcome.config->minRedeemAmount(), std::get<0>(expected));
        EXPECT_EQ(outcome.config->autoRedeem(), std::get<1>(expected));
        EXPECT_EQ(outcome.config->pointRate(), std::get<2>(expected));
    }
    // The last config query also went out with no query string.
    EXPECT_EQ(server_.requests().back().query, "");
}

TEST_F(VelotraSessionTest, PointQueryFailuresPassThePlatformErrorAndMissingCallbacksAreSkipped) {
    configure();
    server_.on("GET", "/v1/balance").respondJson(503, {{"error", "down"}});
    server_.on("GET", "/v1/app-config").respondJson(401, {{"error", "no token"}});
    auto facade = Velotra::sharedInstance();

    std::optional<platform::Error> balanceError, configError;
    facade->getCurrentPoint([](std::int64_t) { ADD_FAILURE() << "no balance expected"; },
                            [&](const platform::Error& e) { balanceError = e; });
    facade->getPointConfig([](const VLTPointConfig&) { ADD_FAILURE() << "no config expected"; },
                           [&](const platform::Error& e) { configError = e; });
    ASSERT_TRUE(testing::pumpUntil([&] { return balanceError && configError; }));
    // The failure handed over is the platform error carrying the server's HTTP status.
    EXPECT_EQ(balanceError->httpStatusCode(), 503);
    EXPECT_EQ(configError->httpStatusCode(), 401);

    // Missing callbacks are not called, on success or on failure.
    server_.on("GET", "/v1/app-config").respondJson(200, {{"point_rate", 1}});
    // Config now succeeds and the balance still fails, so both null paths run: the success one and
    // the failure one.
    facade->getCurrentPoint(nullptr, nullptr);
    facade->getPointConfig(nullptr, nullptr);
    // Four requests: the two above and these two.
    ASSERT_TRUE(testing::pumpUntil([&] { return server_.requestCount() == 4; }));
    // Extra time for the replies to be delivered; calling an empty std::function here would throw
    // and fail the test.
    testing::pumpFor(std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace velotra
