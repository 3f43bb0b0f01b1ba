/*
 * Tests the tracking-permission flow using three helpers: a fake authorization service that
 * answers on a joined background thread, a loopback server answering the device-registration and
 * auth calls, and a delegate that records how often it heard and whether that was on the main
 * thread. Each test sets a user profile and installs a status and answer through prompt(), then
 * calls the flow. It pumps the main run loop so that posted work runs. It then checks the prompt
 * count, the current profile, the server's requests and the delegate's record.
 */
#include <velotra/feed/ViewController/VLTFeedAppTrackingTransparency.h>

#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Bundles.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/Services/TrackingAuthorization.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <thread>

using namespace velotra;
using S = platform::TrackingAuthorizationStatus;

namespace {

// Answers the prompt on a thread of its own, which has ended when
// requestAuthorization returns.
class PromptOnOtherThread : public platform::TrackingAuthorization {
public:
    explicit PromptOnOtherThread(S answer) : answer_(answer) {}
    // The status is set to the answer before the completion runs, as a real prompt would leave it.
    // The join means the completion has finished when this returns, yet it ran off the main
    // thread, so the flow's main-queue post is still pending.
    void requestAuthorization(Completion completion) override {
        ++prompts;
        setStatus(answer_);
        std::thread([completion, answer = answer_] { completion(answer); }).join();
    }
    int prompts = 0;

private:
    S answer_;
};

struct RecordingPermissionScreen : VLTFeedAppTrackingTransparencyDelegate {
    // onMainThread keeps only the last call's thread. The tests expect a single call before
    // checking it.
    void didReceivePermission() override {
        ++permissions;
        onMainThread = platform::RunLoop::isMainThread();
    }
    int permissions = 0;
    bool onMainThread = false;
};

class FeedTrackingPermissionTest : public ::testing::Test {
protected:
    // server_ is declared before env_, so the server already exists when its base URL is read
    // here.
    FeedTrackingPermissionTest() : env_(server_.baseUrl()) {}

    void SetUp() override {
        velotra::testing::installFakeDevice();
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
        // Canned replies for device registration and auth let a re-registration finish without a
        // real network.
        server_.on("POST", "/api/v3/devices")
            .respondJson(200, {{"result", {{"session_key", "sk-new"}, {"device_id", 77}}}});
        server_.on("POST", "/v1/auth").respondJson(200, {{"token", "tok-1"}});
        // The shared screen_ converts to the weak_ptr that setDelegate takes, and the fixture
        // keeps it alive.
        flow_->setDelegate(screen_);
    }

    // A fresh fake per call resets the prompt count to zero. It also replaces the service the flow
    // looks up on each call.
    void prompt(S status, S answer) {
        tracking_ = std::make_shared<PromptOnOtherThread>(answer);
        tracking_->setStatus(status);
        velotra::testing::ServicesTestAccess::setTrackingAuthorization(tracking_);
    }

    velotra::testing::LoopbackServer server_;
    velotra::testing::ServiceEnvironment env_;
    std::shared_ptr<PromptOnOtherThread> tracking_;
    std::shared_ptr<VLTFeedAppTrackingTransparency> flow_ = VLTFeedAppTrackingTransparency::create();
    std::shared_ptr<RecordingPermissionScreen> screen_ = std::make_shared<RecordingPermissionScreen>();
};

}  // namespace

TEST_F(FeedTrackingPermissionTest, NeededWhileUndecidedOrDenied) {
    // Restricted and Authorized are the two statuses for which no permission is needed.
    for (auto [status, needed] : {std::pair{S::NotDetermined, true}, std::pair{S::Restricted, false},
                                  std::pair{S::Denied, true}, std::pair{S::Authorized, false}}) {
        prompt(status, status);
        EXPECT_EQ(flow_->isNeededAuthorization(), needed) << static_cast<int>(status);
    }
}

TEST_F(FeedTrackingPermissionTest, AGrantRegistersTheSameUserAgainOnTheMainQueue) {
    auto current = VLTUserProfile::fromDictionary({{"user_id", "user-1"}, {"birth_year", 1990}, {"gender", "F"}});
    VelotraInternal::sharedInstance()->authManager()->setUserProfile(current);
    prompt(S::NotDetermined, S::Authorized);

    // The tap on an undecided status takes the prompt path. It does not take the landing-page
    // path.
    flow_->requestAppTrackingTransparencyPermission();  // the banner's tap
    EXPECT_EQ(tracking_->prompts, 1);
    // The answer came on another thread: nothing is touched until the main queue runs.
    EXPECT_EQ(Velotra::sharedInstance()->userProfile(), current);
    EXPECT_FALSE(flow_->isObservingSession());

    // The run loop is pumped until the delegate hears, which is after the server replies and the
    // session notice arrives.
    ASSERT_TRUE(velotra::testing::pumpUntil([&] { return screen_->permissions > 0; }));
    auto again = Velotra::sharedInstance()->userProfile();
    // A new profile object carries the same fields as the old one: user-1, 1990, female.
    ASSERT_NE(again, current);
    EXPECT_EQ(again->userId(), "user-1");
    EXPECT_EQ(again->birthYear(), 1990u);
    EXPECT_EQ(again->gender(), VLTGenderFemale);
    EXPECT_TRUE(screen_->onMainThread);
    EXPECT_FALSE(flow_->isObservingSession());

    // Later registrations are not the flow's any more.
    platform::NotificationCenter::defaultCenter().post(VLTSessionRegisteredNotification);
    EXPECT_EQ(screen_->permissions, 1);
}

TEST_F(FeedTrackingPermissionTest, WithoutAUserOnlyTheScreenHears) {
    // Two cases: a null profile, and a profile with no user id. Both must skip registration.
    for (auto profile : {std::shared_ptr<VLTUserProfile>(), std::make_shared<VLTUserProfile>(std::nullopt)}) {
        VelotraInternal::sharedInstance()->authManager()->setUserProfile(profile);
        screen_->permissions = 0;
        prompt(S::NotDetermined, S::Authorized);
        flow_->requestAppTrackingTransparencyPermissionIfNeeded();
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(screen_->permissions, 1);
        EXPECT_EQ(Velotra::sharedInstance()->userProfile(), profile);
        // No request reached the server, so nothing was registered.
        EXPECT_TRUE(server_.requests().empty());
    }
}

TEST_F(FeedTrackingPermissionTest, ARefusalOrAnotherAnswerChangesNothing) {
    VelotraInternal::sharedInstance()->authManager()->setUserProfile(
        VLTUserProfile::fromDictionary({{"user_id", "user-1"}}));
    auto before = Velotra::sharedInstance()->userProfile();
    // Each case is a status, an answer and the expected prompt count. Only an undecided status
    // prompts, and a Denied answer still changes nothing.
    for (auto [status, answer, prompts] : {std::tuple{S::NotDetermined, S::Denied, 1}, std::tuple{S::Restricted, S::Restricted, 0},
                                           std::tuple{S::Authorized, S::Authorized, 0}}) {
        prompt(status, answer);
        flow_->requestAppTrackingTransparencyPermissionIfNeeded();
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(tracking_->prompts, prompts);
        EXPECT_EQ(Velotra::sharedInstance()->userProfile(), before);
        EXPECT_EQ(screen_->permissions, 0);
    }
}

TEST_F(FeedTrackingPermissionTest, ADeniedTapOpensTheLandingPage) {
    auto fallback = MivoResource::localizedString("mv_feed_att_banner_landing_url");
    struct Case {
        std::optional<std::string> info;
        std::string opened;
    };
    // The three cases are: a non-empty Info value is opened as is, while an empty value and a
    // missing key both open the localized fallback.
    const Case cases[] = {
        {"https://app.example/tracking", "https://app.example/tracking"},
        {"", fallback},
        {std::nullopt, fallback},
    };
    for (const auto& c : cases) {
        auto bundle = platform::Services::bundles()->mainBundle();
        // The key is erased first, so a value from the previous case does not leak into this one.
        bundle.info.erase(VLTFeedAppTrackingTransparency::kLandingURLInfoKey);
        if (c.info) bundle.info[VLTFeedAppTrackingTransparency::kLandingURLInfoKey] = *c.info;
        platform::Services::bundles()->setMainBundle(bundle);
        prompt(S::Denied, S::Denied);
        flow_->requestAppTrackingTransparencyPermission();
        const auto& opened = platform::Application::shared()->openedURLs();
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), c.opened);
        // A denied status opens the page without prompting again.
        EXPECT_EQ(tracking_->prompts, 0);
    }
}

TEST_F(FeedTrackingPermissionTest, TheSessionObservationGoesWithItsOwner) {
    VelotraInternal::sharedInstance()->authManager()->setUserProfile(
        VLTUserProfile::fromDictionary({{"user_id", "user-1"}}));
    std::weak_ptr<VLTFeedAppTrackingTransparency> weak = flow_;
    flow_->reissueSession();
    EXPECT_TRUE(flow_->isObservingSession());
    // The notification center does not keep the flow alive: dropping the only strong reference
    // expires it while it is still observing.
    flow_.reset();
    EXPECT_TRUE(weak.expired());
    platform::NotificationCenter::defaultCenter().post(VLTSessionRegisteredNotification);
    // A notice after the owner is gone reaches no one.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(screen_->permissions, 0);
}
