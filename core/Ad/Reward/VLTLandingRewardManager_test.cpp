/*
 * Tests VLTLandingRewardManager against the shared browser hub and a loopback server. Each test
 * builds ads whose "landed" event carries a reward and attaches a manager whose callbacks append
 * "name start" or "name <code>" to a journal. It then drives the hub's delegate events by hand and
 * checks the journal, the hub's landing info, whether the manager still listens, and how many
 * requests reached the server. Asynchronous reports are awaited by pumping the main queue until
 * the journal is long enough.
 */
#include <velotra/core/Ad/Reward/VLTLandingRewardManager.h>

#include <velotra/core/Lib/Event/MivoEventProvider.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowser.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velotra;
namespace vt = velotra::testing;

namespace {

class VLTLandingRewardManagerTest : public ::testing::Test {
protected:
    // An ad whose "landed" event pays `amount` (status as given) with the stay in the reward's extra.
    std::shared_ptr<VLTAd> ad(std::uint64_t amount, const char* status = "receivable", Json stay = 15, int id = 11) {
        // The tracking and status-check URLs point at the loopback server, so each tracking call
        // and status check is counted by requestCount.
        Json event = {{"event_type", "landed"},
                      {"tracking_urls", {server.url("/track")}},
                      {"reward",
                       {{"amount", amount},
                        {"status", status},
                        {"status_check_url", server.url("/status")},
                        {"extra", {{"minimum_stay_duration", stay}}}}}};
        // The id defaults to 11; passing another id, as the in-flight test does with 12, makes an
        // ad of another campaign, whose attach is not held back by an earning under way for id 11.
        return std::make_shared<VLTAd>(
            Json{{"id", id}, {"creative", {{"type", "NATIVE"}, {"title", "Spring sale"}}}, {"events", {event}}},
            "unit", platform::Clock::WallTime{});
    }

    std::shared_ptr<VLTLandingRewardManager> manager() {
        // No host facts are given, so no ad is refused as another user's and every reply is
        // reported.
        return std::make_shared<VLTLandingRewardManager>(events.getMivoRequestEventRewardUseCase());
    }

    // Attaches and records the callbacks into `journal` under `name`.
    void attach(const std::shared_ptr<VLTLandingRewardManager>& m, std::shared_ptr<VLTAd> item,
                const std::string& name = "m") {
        m->attach(
            "https://landing.example/" + name, std::move(item), [this, name] { journal.push_back(name + " start"); },
            [this, name](VLTRewardResult r) { journal.push_back(name + " " + std::to_string(r)); });
    }

    bool waitFor(std::size_t entries) {
        // Callers assert the result, so a report that never comes fails the test.
        return vt::pumpUntil([&] { return journal.size() >= entries; });
    }

    vt::LoopbackServer server;
    MivoEventProvider events{VLTRequest::requestWithoutBaseUrl()};
    // The hub is the process-wide instance, so each attach in a test replaces the registration of
    // the manager attached before it.
    std::shared_ptr<KestradBrowser> hub = KestradBrowser::sharedInstance();
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(VLTLandingRewardManagerTest, LandingInfoIsSetOnEveryAttach) {
    const struct {
        const char* name;
        std::shared_ptr<VLTAd> item;
        std::int64_t duration, reward;
        bool listens;
    } cases[] = {
        {"open reward", ad(7), 15000, 7, true},
        {"already received", ad(7, "already_received"), 15000, 0, false},
        {"nothing to give", ad(0), 15000, 0, false},
        {"no stay", ad(7, "receivable", nullptr), 0, 7, true},
        {"negative stay", ad(7, "receivable", -5), 0, 7, true},
        {"huge stay", ad(7, "receivable", 3000000), 3000000000LL, 7, true},  // no 32-bit overflow
        {"no event", std::make_shared<VLTAd>(Json{{"creative", {{"title", "Plain"}}}}, "u", platform::Clock::WallTime{}),
         0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = manager();
        // Attaching sets the landing info even for the cases that do not listen.
        attach(m, c.item);
        auto info = hub->landingInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->url(), "https://landing.example/m");
        EXPECT_EQ(info->title(), c.item->creative()->title());
        EXPECT_EQ(info->durationInMillis(), c.duration);
        EXPECT_EQ(info->reward(), c.reward);
        EXPECT_EQ(m->isListening(), c.listens);
    }

    // A reward marked rewarded shows 0 and is not listened for.
    auto rewarded = ad(7);
    // Marking the reward rewarded after the ad is built still zeroes the info's reward and stops
    // listening.
    rewarded->getEvent(MivoEventTypeLanded)->reward()->markAsRewarded();
    auto m = manager();
    attach(m, rewarded);
    EXPECT_EQ(hub->landingInfo()->reward(), 0);
    EXPECT_FALSE(m->isListening());

    // The stay may also come in the event's own extra.
    auto article = std::make_shared<VLTArticle>(
        Json{{"creative", {{"title", "Read"}}},
             {"events", {{{"extra", {{"minimum_stay_duration", 10}}}, {"reward", {{"amount", 3}}}}}}});
    // The reward has no extra, so the stay of 10 s comes from the event's own extra and gives
    // 10000 ms.
    m->attach("https://landing.example/a", article, nullptr, nullptr);
    EXPECT_EQ(hub->landingInfo()->durationInMillis(), 10000);
    EXPECT_EQ(hub->landingInfo()->reward(), 3);
}

TEST_F(VLTLandingRewardManagerTest, ClosedOrFailedBrowsersReportOnceAndStopListening) {
    auto m = manager();
    attach(m, ad(7));
    hub->didBrowserOpened();
    hub->didPageLoaded();
    hub->didUrlLoading("https://landing.example/next");
    EXPECT_TRUE(journal.empty());
    hub->didBrowserClosed();
    // The first close unregisters the manager, so this second close and the landing below reach
    // nothing and the journal keeps one entry.
    hub->didBrowserClosed();
    hub->didLanding();
    EXPECT_EQ(journal, std::vector<std::string>{"m 3"});
    EXPECT_FALSE(m->isListening());

    attach(m, ad(7));
    hub->didPageLoadError();
    hub->didLanding();
    EXPECT_EQ(journal, (std::vector<std::string>{"m 3", "m 4"}));
    // Waiting 30 ms lets any stray request arrive before counting; neither 3 nor 4 sends one.
    vt::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(VLTLandingRewardManagerTest, LandingReportsSuccessOnlyWhenTheStatusCheckConfirms) {
    server.on("GET", "/track");
    const struct {
        const char* status;
        const char* expected;
    } cases[] = {{"success", "m 0"}, {"pending", "m 9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        journal.clear();
        server.on("GET", "/status").respondJson(200, Json{{"reward_status", c.status}});
        auto item = ad(7);
        auto m = manager();
        attach(m, item);
        // The manager unregisters before it requests the reward, so it is no longer listening
        // right after this call.
        hub->didLanding();
        EXPECT_FALSE(m->isListening());
        ASSERT_TRUE(waitFor(2));
        // The route answers tracking, so onStart comes first; "success" then gives 0 and "pending"
        // gives 9.
        EXPECT_EQ(journal, (std::vector<std::string>{"m start", c.expected}));
    }
}

TEST_F(VLTLandingRewardManagerTest, DeepLinkRequestsTheRewardAndFailedTrackingReportsNine) {
    server.on("GET", "/track").respond(500, "{}");
    auto m = manager();
    attach(m, ad(7));
    hub->didDeepLinkOpened();
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(journal, std::vector<std::string>{"m 9"});  // no onStart: tracking failed
    vt::pumpFor(std::chrono::milliseconds(30));
    // The single request is the failed tracking call; with tracking failed, no status check is
    // sent.
    EXPECT_EQ(server.requestCount(), 1u);  // no status check
}

TEST_F(VLTLandingRewardManagerTest, ARewardGivenThroughAnotherViewMeanwhileReportsOneWithoutRequests) {
    auto item = ad(7);
    auto m = manager();
    attach(m, item);
    item->getEvent(MivoEventTypeLanded)->reward()->markAsRewarded();
    hub->didLanding();
    // This is checked without pumping, so 1 is reported synchronously.
    EXPECT_EQ(journal, std::vector<std::string>{"m 1"});
    vt::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(VLTLandingRewardManagerTest, AStaleManagerEndsOnceAsClosedAndOnlyTheNextLandingIsRewarded) {
    // A is attached for a landing that never opens in the app (say, the
    // system browser); B is attached for the next click, whose landing the
    // browser reports. A hears its one closed outcome and nothing of B's.
    server.on("GET", "/track");
    server.on("GET", "/status").respondJson(200, Json{{"reward_status", "success"}});
    auto a = manager();
    auto b = manager();
    attach(a, ad(7), "A");
    attach(b, ad(7), "B");
    // B's attach dropped A's registration; A's 3 is queued for the next main-queue turn, so it
    // lands ahead of B's asynchronous start and 0.
    EXPECT_FALSE(a->isListening());
    hub->didLanding();
    ASSERT_TRUE(waitFor(2));
    vt::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(journal, (std::vector<std::string>{"A 3", "B start", "B 0"}));
}

TEST_F(VLTLandingRewardManagerTest, AReplyInFlightReachesTheAttachThatSentIt) {
    // The server may grant the first landing's reward after the same view was
    // clicked again (on another campaign: the same campaign earns nothing more
    // while its reward is checked): the host still hears it, through the first
    // attach's callbacks.
    server.on("GET", "/track").delay(std::chrono::milliseconds(100));
    server.on("GET", "/status").respondJson(200, Json{{"reward_status", "success"}});
    auto m = manager();
    attach(m, ad(7), "first");
    hub->didLanding();  // the reward request is in flight
    attach(m, ad(7, "receivable", 15, 12), "second");
    // Id 12 is another campaign, so this attach listens even while id 11's earning is under way.
    EXPECT_TRUE(m->isListening());
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(journal, (std::vector<std::string>{"first start", "first 0"}));

    hub->didBrowserClosed();
    // The close reaches the second attach's callbacks synchronously, while the reply in flight
    // reached the first attach's.
    EXPECT_EQ(journal, (std::vector<std::string>{"first start", "first 0", "second 3"}));
}

TEST_F(VLTLandingRewardManagerTest, AManagerReleasedMeanwhileHearsNothing) {
    server.on("GET", "/track");
    server.on("GET", "/status").respondJson(200, Json{{"reward_status", "success"}});
    auto m = manager();
    attach(m, ad(7));
    hub->didLanding();
    m.reset();
    // Both the tracking call and the status check still reach the server after the release, yet
    // nothing is reported.
    ASSERT_TRUE(vt::pumpUntil([&] { return server.requestCount() >= 2; }));
    vt::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(journal.empty());
}
