// Rewards as a host app drives them: users signed in through the facade, ads
// loaded through the loader into native ad views in a window, taps through
// the window, and a loopback service that gives each user a token of its own.
// A reward belongs to one user and one campaign: it is paid once for every
// copy of the campaign, and never crosses from one user to the next.

#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/core/Lib/Auth/MivoAuthLocalDataSource.h>
#include <velotra/core/Lib/BottomSheet/MivoBottomSheetViewController.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewController.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Velotra.h>
#include <velotra/native/Ad/VLTNativeAdView.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ReplyLatch.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

// What a host hears from one ad view, in order.
struct Host : VLTNativeAdViewDelegate {
    std::vector<std::string> heard;
    void VLTNativeAdViewWillRequestRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {
        heard.push_back("will request");
    }
    void VLTNativeAdViewDidRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&, VLTRewardResult r) override {
        heard.push_back("result " + std::to_string(r));
    }
    void VLTNativeAdViewDidParticipateAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {
        heard.push_back("participated");
    }
};

// One ad view with a button, in the window, and its host.
struct Slot {
    std::shared_ptr<VLTNativeAdView> view;
    std::shared_ptr<View> button;
    std::shared_ptr<Host> host = std::make_shared<Host>();
};

// Campaign 7 as the service sends it: a legacy ad paying a landing reward
// through "rewards", or an ad whose "landed" event pays 7 points after a
// two-second stay in the in-app browser.
Json campaign(bool withEvent, const vt::LoopbackServer& server) {
    Json ad = {{"id", 7},
               {"revenue_type", "cpc"},
               {"creative",
                {{"type", "NATIVE"},
                 {"title", "Campaign 7"},
                 {"click_url", "https://shop.example/c7"},
                 {"landing_type", withEvent ? 3 : 1}}}};
    if (withEvent) {
        ad["events"] = Json::array({{{"event_type", "landed"},
                                     {"tracking_urls", {server.url("/track")}},
                                     {"reward",
                                      {{"amount", 7},
                                       {"status", "receivable"},
                                       {"status_check_url", server.url("/status")},
                                       {"extra", {{"minimum_stay_duration", 2}}}}}}});
    } else {
        ad["landing_reward"] = 5;
    }
    return Json{{"result", {{"ads", Json::array({ad})}}}};
}

// Campaign 8, an install ad: its reward comes once the service confirms the
// install at its conversion-check address, after the user came back from the
// store page.
Json installCampaign(const vt::LoopbackServer& server) {
    Json ad = {{"id", 8},
               {"revenue_type", "cpi"},
               {"conversion_check_url", server.url("/conversion")},
               {"creative",
                {{"type", "NATIVE"},
                 {"title", "Campaign 8"},
                 {"click_url", "https://store.example/c8"},
                 {"landing_type", 1}}}};
    return Json{{"result", {{"ads", Json::array({ad})}}}};
}

class RewardsAcrossUsersTest : public ::testing::Test, public vt::ScreenHarness {
protected:
    void SetUp() override {
        vt::installFakeDevice();
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
        server.on("POST", "/api/v3/devices")
            .respondJson(200, {{"result", {{"session_key", "sk"}, {"device_id", 1}}}});
        // Each user's login gives a token of its own.
        server.on("POST", "/v1/auth").handle([](const vt::RecordedRequest& request) {
            vt::ScriptedReply reply;
            reply.body = Json{{"token", "tok-" + Json::parse(request.body).value("publisher_user_id", "")}}.dump();
            return reply;
        });
        server.on("GET", "/track");
        server.on("GET", "/status").respondJson(200, {{"reward_status", "success"}});
        server.on("POST", "/api/rewards");
    }

    void TearDown() override { clearSlots(); }

    void clearSlots() {
        for (auto& slot : slots) slot.view->removeFromSuperview();
        slots.clear();
        settle();
    }

    // Every status check is answered "success", each only once `latch` lets it go.
    void holdStatusReplies(vt::ReplyLatch& latch) {
        server.on("GET", "/status").handle(latch.answer([](const vt::RecordedRequest&) {
            vt::ScriptedReply reply;
            reply.body = Json{{"reward_status", "success"}}.dump();
            return reply;
        }));
    }

    // Signs `userId` in through the facade and waits for its token.
    void signIn(const std::string& userId) {
        Velotra::setUserProfile(std::make_shared<VLTUserProfile>(userId));
        ASSERT_TRUE(vt::pumpUntil([&] { return token() == "tok-" + userId; }));
    }

    static std::optional<std::string> token() {
        return VelotraInternal::sharedInstance()->provider()->userDefaults()->string(
            MivoAuthLocalDataSource::kTokenKey);
    }

    // A copy of the campaign, loaded through the loader for the user signed in now.
    std::shared_ptr<VLTAd> loadCopy(bool withEvent) { return loadPage(campaign(withEvent, server)); }

    // The first ad of `page`, loaded through the loader for the user signed in now.
    std::shared_ptr<VLTAd> loadPage(const Json& page) {
        server.on("GET", "/api/v3/ads").respondJson(200, page);
        std::shared_ptr<VLTAd> copy;
        bool failed = false;
        VLTAdLoader::create("unit-1")->loadAds(
            1, [&](std::vector<std::shared_ptr<VLTAd>> ads) { copy = ads.at(0); },
            [&](const VLTError&) { failed = true; });
        EXPECT_TRUE(vt::pumpUntil([&] { return copy || failed; }));
        return copy;
    }

    // A new ad view in the window showing `ad`.
    Slot& show(const std::shared_ptr<VLTAd>& ad) {
        const double top = 60 + 120 * static_cast<double>(slots.size());
        Slot slot{VLTNativeAdView::create(Rect::make(0, top, 300, 100)), std::make_shared<View>(Rect::make(10, 10, 100, 40))};
        slot.view->addSubview(slot.button);
        slot.view->setDelegate(slot.host);
        root->view()->addSubview(slot.view);
        slot.view->setAd(ad);
        slot.view->setClickableViews({slot.button});
        settle();
        slots.push_back(std::move(slot));
        return slots.back();
    }

    // A tap on the slot's button; a legacy ad's reward is asked for once the
    // user has not left for five seconds (the landing opens outside the app).
    void tapLegacy(Slot& slot) {
        ASSERT_TRUE(tap(slot.button));
        advance(6);
    }

    // A tap on the slot's button, a stay of two seconds in the in-app
    // browser, then the browser closed with its back button.
    void tapAndLand(Slot& slot) {
        ASSERT_TRUE(tap(slot.button));
        auto navigation = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
        ASSERT_TRUE(navigation) << describe();
        auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController());
        ASSERT_TRUE(screen);
        webEngine(screen->webView())->finish();
        advance(2.5);
        vt::pumpFor(std::chrono::milliseconds(50));
        advance(0.1);
        tap(screen->backButton());
        settle();
    }

    std::vector<vt::RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<vt::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    // "user-A with Bearer tok-A" for each claim sent so far.
    std::vector<std::string> claimsSent() const {
        std::vector<std::string> out;
        for (const auto& claim : requestsTo("/api/rewards"))
            out.push_back(claim.param("unit_device_token").value_or("-") + " with " +
                          claim.header("Authorization").value_or("no token"));
        return out;
    }

    vt::LoopbackServer server;
    vt::ServiceEnvironment environment{server.baseUrl()};
    std::deque<Slot> slots;
};

using Heard = std::vector<std::string>;

}  // namespace

// Two copies of one campaign on screen, for one user: a reward granted on
// either road marks the other copy participated whatever its reward kind, its
// host hears it, and a second landing on the other copy claims nothing.
TEST_F(RewardsAcrossUsersTest, ACampaignGrantedThroughOneCopyIsParticipatedOnEveryCopy) {
    for (const bool withEvent : {true, false}) {
        SCOPED_TRACE(withEvent ? "landing road (landed event)" : "claim road (landing reward)");
        const std::size_t claimsBefore = claimsSent().size();
        const std::size_t tracked = requestsTo("/track").size(), checked = requestsTo("/status").size();
        signIn(withEvent ? "user-L" : "user-C");
        auto first = loadCopy(withEvent);
        auto second = loadCopy(withEvent);
        ASSERT_TRUE(first && second);
        ASSERT_NE(first, second);
        Slot& feed = show(first);
        Slot& interstitial = show(second);
        ASSERT_GT(second->getAvailableReward(), 0);

        if (withEvent) {
            tapAndLand(feed);
        } else {
            tapLegacy(feed);
        }
        ASSERT_TRUE(vt::pumpUntil([&] { return feed.host->heard.size() >= 2; }));
        EXPECT_EQ(feed.host->heard, (Heard{"will request", "result 0", "participated"}));
        EXPECT_EQ(interstitial.host->heard, Heard{"participated"});
        EXPECT_EQ(second->getAvailableReward(), 0) << "copy 2 offers nothing more";
        EXPECT_TRUE(second->isParticipated());

        if (withEvent) {
            tapAndLand(interstitial);
        } else {
            tapLegacy(interstitial);
        }
        vt::pumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(requestsTo("/track").size() - tracked, withEvent ? 1u : 0u) << "copy 2's landing claims nothing";
        EXPECT_EQ(requestsTo("/status").size() - checked, withEvent ? 1u : 0u);
        EXPECT_EQ(claimsSent().size() - claimsBefore, withEvent ? 0u : 1u);
        clearSlots();
    }
}

// A claims campaign 7 and switches to B while the claim is in flight; B loads
// the campaign and claims it too. B's claim is B's own (sent with B's token),
// A's grant marks only A's copy and reaches A's host as a failure (A is no
// longer signed in), and B's grant marks only B's.
TEST_F(RewardsAcrossUsersTest, ClaimsAndGrantsBelongToTheUserWhoClaimed) {
    vt::ReplyLatch replyToA, replyToB;
    server.on("POST", "/api/rewards").handle([&](const vt::RecordedRequest& request) {
        auto answer = [](const vt::RecordedRequest&) { return vt::ScriptedReply{}; };
        auto& latch = request.param("unit_device_token") == "user-A" ? replyToA : replyToB;
        return latch.answer(answer)(request);
    });
    signIn("user-A");
    auto copyOfA = loadCopy(false);
    Slot& slotA = show(copyOfA);
    tapLegacy(slotA);
    ASSERT_TRUE(vt::pumpUntil([&] { return claimsSent().size() == 1; }));

    signIn("user-B");
    auto copyOfB = loadCopy(false);
    Slot& slotB = show(copyOfB);
    tapLegacy(slotB);
    ASSERT_TRUE(vt::pumpUntil([&] { return claimsSent().size() == 2; })) << "B's claim joined A's";
    EXPECT_EQ(claimsSent(), (Heard{"user-A with Bearer tok-user-A", "user-B with Bearer tok-user-B"}));

    replyToA.release();
    ASSERT_TRUE(vt::pumpUntil([&] { return slotA.host->heard.size() >= 2; }));
    EXPECT_EQ(slotA.host->heard, (Heard{"will request", "result 4"})) << "A's grant is not B's";
    EXPECT_TRUE(copyOfA->isParticipated());
    EXPECT_FALSE(copyOfB->isRewarded()) << "A's grant marked B's copy";
    EXPECT_EQ(slotB.host->heard, Heard{"will request"});

    replyToB.release();
    ASSERT_TRUE(vt::pumpUntil([&] { return slotB.host->heard.size() >= 2; }));
    EXPECT_EQ(slotB.host->heard, (Heard{"will request", "result 0", "participated"}));
    EXPECT_TRUE(copyOfB->isParticipated());
    EXPECT_EQ(slotA.host->heard.size(), 2u) << "B's grant reached A's view";
}

// A's ad still on screen when nobody, or a user without a token, is signed
// in: the tap sends no claim, the host hears that the claim could not be made
// (4) and the ad stays unmarked.
TEST_F(RewardsAcrossUsersTest, NoClaimIsSentWithoutTheSignedInUserOfTheAd) {
    struct Case {
        const char* name;
        std::function<void()> then;
    } cases[] = {
        {"signed out", [] { Velotra::setUserProfile(nullptr); }},
        {"signed in without a token", [] {
             auto profile = std::make_shared<VLTUserProfile>(std::string("user-A"));
             profile->setSession(std::make_shared<VLTSession>("sk", "1"));
             Velotra::setUserProfile(profile);  // a profile holding a session logs out
         }},
        {"another user signed in", [this] { signIn("user-B"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn("user-A");
        auto copy = loadCopy(false);
        Slot& slot = show(copy);
        c.then();
        tapLegacy(slot);
        ASSERT_TRUE(vt::pumpUntil([&] { return !slot.host->heard.empty(); }));
        vt::pumpFor(std::chrono::milliseconds(30));
        EXPECT_EQ(slot.host->heard, Heard{"result 4"});
        EXPECT_EQ(claimsSent(), Heard{});
        EXPECT_FALSE(copy->isRewarded());
        clearSlots();
    }
}

// A's landing stay is over and its status check is on its way when B signs
// in: the reward is A's (A's copy is participated), but A's host hears the
// failure of an event reward (9), never a success that B would be shown.
TEST_F(RewardsAcrossUsersTest, ALandingRewardAnsweredAfterASwitchIsNotReportedAsASuccess) {
    vt::ReplyLatch statusReply;
    holdStatusReplies(statusReply);
    signIn("user-A");
    auto copyOfA = loadCopy(true);
    Slot& slot = show(copyOfA);
    tapAndLand(slot);
    ASSERT_TRUE(vt::pumpUntil([&] { return requestsTo("/status").size() == 1; }));

    signIn("user-B");
    statusReply.release();
    ASSERT_TRUE(vt::pumpUntil([&] { return slot.host->heard.size() >= 2; }));
    vt::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(slot.host->heard, (Heard{"will request", "result 9"}));
    EXPECT_TRUE(copyOfA->isParticipated());
}

// A installs campaign 8 from its store page, shown in a sheet; the service
// confirms the install once A closed the sheet. The conversion is A's: it reaches A's host as a
// participation only while A is the signed-in user when the confirmation
// arrives (also after a switch to B and back); after a switch to B, or a
// sign-out, A's copies are still marked participated but the host hears the
// failure of an event reward (9), and B's copy of the campaign is untouched.
TEST_F(RewardsAcrossUsersTest, AConversionIsReportedOnlyToTheUserWhoClicked) {
    struct Case {
        const char* name;
        std::function<void()> whileAway;         // the store page is up
        std::function<void()> whileConfirming;   // the check's reply is on its way
        Heard heard;
    } cases[] = {
        {"no switch", [] {}, [] {}, {"participated"}},
        {"B signs in while A is away", [this] { signIn("user-B"); }, [] {}, {"result 9"}},
        {"B signs in while the check answers", [] {}, [this] { signIn("user-B"); }, {"result 9"}},
        {"signed out while the check answers", [] {}, [] { Velotra::setUserProfile(nullptr); }, {"result 9"}},
        {"B, then A again, before the check answers", [this] { signIn("user-B"); }, [this] { signIn("user-A"); },
         {"participated"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vt::ReplyLatch confirmation;
        server.on("GET", "/conversion").handle(confirmation.answer([](const vt::RecordedRequest&) {
            vt::ScriptedReply reply;
            reply.body = Json{{"result", true}}.dump();
            return reply;
        }));
        const std::size_t checks = requestsTo("/conversion").size();
        signIn("user-A");
        auto copyOfA = loadPage(installCampaign(server));
        auto pooledCopyOfA = loadPage(installCampaign(server));  // loaded, not on screen
        ASSERT_TRUE(copyOfA && copyOfA->isActionType() && pooledCopyOfA);
        Slot& slotA = show(copyOfA);

        // The store page opens in a sheet over the app; the user closes it
        // with a tap above it and is back.
        ASSERT_TRUE(tap(slotA.button));
        auto sheet = std::dynamic_pointer_cast<MivoBottomSheetViewController>(root->presentedViewController());
        ASSERT_TRUE(sheet) << describe();
        advance(1);
        c.whileAway();
        ASSERT_TRUE(tap(sheet->view(), Point{180, 40}));
        settle();
        advance(0.2);
        ASSERT_TRUE(vt::pumpUntil([&] { return requestsTo("/conversion").size() == checks + 1; }));
        c.whileConfirming();
        // Whoever is signed in now has a copy of the campaign on screen too.
        const bool otherUser = Velotra::sharedInstance()->userProfile() &&
                               Velotra::sharedInstance()->userProfile()->userId() != std::optional<std::string>("user-A");
        Slot* slotB = otherUser ? &show(loadPage(installCampaign(server))) : nullptr;

        confirmation.release();
        ASSERT_TRUE(vt::pumpUntil([&] { return !slotA.host->heard.empty(); }));
        vt::pumpFor(std::chrono::milliseconds(30));
        EXPECT_EQ(slotA.host->heard, c.heard);
        EXPECT_TRUE(copyOfA->isParticipated()) << "the conversion is A's";
        EXPECT_TRUE(pooledCopyOfA->isParticipated()) << "A's other copy offers it again";
        if (slotB) {
            EXPECT_EQ(slotB->host->heard, Heard{}) << "A's conversion reached B's view";
            EXPECT_FALSE(slotB->view->ad()->isParticipated()) << "A's conversion marked B's copy";
        }
        clearSlots();
    }
}

// The landing stay's reward is settled at the click: a switch to B during
// A's stay does not make it B's (A's host hears 9, A's copy is marked), and
// a switch back to A before the stay ends leaves it A's.
TEST_F(RewardsAcrossUsersTest, ALandingStayIsTheRewardOfTheUserWhoClicked) {
    struct Case {
        const char* name;
        std::function<void()> duringTheStay;
        Heard heard;
    } cases[] = {
        {"B signs in during the stay", [this] { signIn("user-B"); }, {"will request", "result 9"}},
        {"B, then A again, during the stay", [this] { signIn("user-B"); signIn("user-A"); },
         {"will request", "result 0", "participated"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn("user-A");
        auto copyOfA = loadCopy(true);
        Slot& slot = show(copyOfA);
        ASSERT_TRUE(tap(slot.button));
        auto navigation = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
        ASSERT_TRUE(navigation) << describe();
        auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController());
        ASSERT_TRUE(screen);
        webEngine(screen->webView())->finish();
        advance(1);
        c.duringTheStay();
        advance(1.5);
        vt::pumpFor(std::chrono::milliseconds(50));
        advance(0.1);
        tap(screen->backButton());
        settle();
        ASSERT_TRUE(vt::pumpUntil([&] { return slot.host->heard.size() >= 2; }));
        vt::pumpFor(std::chrono::milliseconds(30));
        EXPECT_EQ(slot.host->heard, c.heard);
        EXPECT_TRUE(copyOfA->isParticipated()) << "the stay is A's";
        clearSlots();
    }
}

// An install ad tapped again while its conversion is being checked, or
// once the conversion was paid: one check per user and campaign, and the
// host hears the participation once.
TEST_F(RewardsAcrossUsersTest, AConversionIsCheckedAndPaidOnce) {
    vt::ReplyLatch confirmation;
    server.on("GET", "/conversion").handle(confirmation.answer([](const vt::RecordedRequest&) {
        vt::ScriptedReply reply;
        reply.body = Json{{"result", true}}.dump();
        return reply;
    }));
    signIn("user-A");
    auto copyOfA = loadPage(installCampaign(server));
    Slot& slot = show(copyOfA);
    // A tap opens the store page in a sheet; the user closes it with a tap above it.
    auto tapAndReturn = [&] {
        ASSERT_TRUE(tap(slot.button));
        auto sheet = std::dynamic_pointer_cast<MivoBottomSheetViewController>(root->presentedViewController());
        ASSERT_TRUE(sheet) << describe();
        advance(1);
        ASSERT_TRUE(tap(sheet->view(), Point{180, 40}));
        settle();
        advance(0.2);
        vt::pumpFor(std::chrono::milliseconds(50));
    };
    tapAndReturn();
    ASSERT_TRUE(vt::pumpUntil([&] { return requestsTo("/conversion").size() == 1; }));
    tapAndReturn();  // while the first check waits for its answer
    confirmation.release();
    ASSERT_TRUE(vt::pumpUntil([&] { return !slot.host->heard.empty(); }));
    advance(6);
    vt::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(requestsTo("/conversion").size(), 1u) << "a second check of the same conversion";
    EXPECT_EQ(slot.host->heard, Heard{"participated"});
    EXPECT_TRUE(copyOfA->isParticipated());

    tapAndReturn();  // once it was paid
    advance(6);
    vt::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(requestsTo("/conversion").size(), 1u) << "a paid conversion checked again";
    EXPECT_EQ(slot.host->heard, Heard{"participated"});
}

// A landing on campaign 7 tapped again while the first stay's status check
// is on its way, then once the reward was paid: the stay earns once, the host
// hears its outcome once, and no second tracking or status check is sent.
TEST_F(RewardsAcrossUsersTest, ALandingStayIsEarnedOnce) {
    vt::ReplyLatch statusReply;
    holdStatusReplies(statusReply);
    signIn("user-A");
    auto copyOfA = loadCopy(true);
    Slot& slot = show(copyOfA);
    tapAndLand(slot);
    ASSERT_TRUE(vt::pumpUntil([&] { return requestsTo("/status").size() == 1; }));
    tapAndLand(slot);  // while the first stay's check waits for its answer
    statusReply.release();
    ASSERT_TRUE(vt::pumpUntil([&] { return slot.host->heard.size() >= 3; }));
    vt::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(requestsTo("/track").size(), 1u);
    EXPECT_EQ(requestsTo("/status").size(), 1u) << "a second status check of the same stay";
    EXPECT_EQ(slot.host->heard, (Heard{"will request", "result 0", "participated"}));

    tapAndLand(slot);  // once it was paid
    vt::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(requestsTo("/status").size(), 1u);
    EXPECT_EQ(slot.host->heard, (Heard{"will request", "result 0", "participated"}));
}

// B, signed in throughout, taps A's ad still on screen, whose "landed" event
// pays for a stay: the page opens without a reward, nothing is tracked or
// checked, and B's host hears at once that no reward could be earned (4),
// as a claim on it would; A's copy stays A's to earn.
TEST_F(RewardsAcrossUsersTest, ALandingOnAnotherUsersAdEarnsNothing) {
    signIn("user-A");
    auto copyOfA = loadCopy(true);
    signIn("user-B");
    Slot& slot = show(copyOfA);
    tapAndLand(slot);
    vt::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(slot.host->heard, Heard{"result 4"});
    EXPECT_EQ(requestsTo("/track").size(), 0u);
    EXPECT_EQ(requestsTo("/status").size(), 0u);
    EXPECT_FALSE(copyOfA->isParticipated());
    EXPECT_GT(copyOfA->getAvailableReward(), 0);
}
