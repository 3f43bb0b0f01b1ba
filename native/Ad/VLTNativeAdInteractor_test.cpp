// The interactor on the real core: the launch info it builds, the store road
// and the landing road end to end (provider, presenter, interactor, landing
// reward manager, launcher, hub and browser) against a loopback server.

#include <velotra/native/Ad/VLTNativeAdInteractor.h>

#include <velotra/core/Lib/KestradBrowser/KestradBrowserViewController.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/native/Ad/VLTNativeAdPresenter.h>
#include <velotra/native/Ad/VLTNativeAdView.h>
#include <velotra/native/DependencyInjection/VLTNativeProvider.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/StoreProductViewController.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestWebEngine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

// Writes the reports about rewards the presenter sends, with the ad's id.
class RewardJournalView : public View, public VLTNativeAdViewProtocol {
public:
    void renderImageMedia(const std::optional<URL>&) override {}
    void renderVideoMedia(const std::optional<URL>&, bool, const std::optional<URL>&, double, bool) override {}
    void renderVideoMediaAtVastTag(const std::optional<std::string>&, bool, const std::optional<URL>&, double,
                                   bool) override {}
    void switchToFullscreen() override {}
    void handleImpression(const std::shared_ptr<VLTAd>&) override {}
    void handleClick(const std::shared_ptr<VLTAd>& ad) override { note("click", ad); }
    void handleVideoPlayFinish(const std::shared_ptr<VLTAd>&) override {}
    void handleRewardSuccess(const std::shared_ptr<VLTAd>& ad) override { note("success", ad); }
    void handleRewardStart(const std::shared_ptr<VLTAd>& ad) override { note("start", ad); }
    void handleRewardFailure(const std::shared_ptr<VLTAd>& ad, VLTRewardResult r) override {
        note("failure " + std::to_string(r), ad);
    }
    void handleParticipation(const std::shared_ptr<VLTAd>& ad) override { note("participation", ad); }
    void handleLandingPageOpen(const std::shared_ptr<VLTAd>&) override {}
    std::vector<std::string> journal;

private:
    void note(const std::string& what, const std::shared_ptr<VLTAd>& ad) {
        journal.push_back(what + " " + ad->Id().value_or("-"));
    }
};

class InteractorRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        vt::installManualClock();
        vt::WebEngineTestAccess::setDefaultFactory([] { return std::make_shared<vt::TestWebEngine>(); });
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    std::size_t requestsTo(const std::string& path) const {
        const auto all = server.requests();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; }));
    }

    vt::LoopbackServer server;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<RewardJournalView> view = std::make_shared<RewardJournalView>();
};

}  // namespace

TEST(VLTNativeAdInteractorTest, OnlyLandingTypeThreeStaysInTheApp) {
    struct Case {
        Json landingType;
        bool external;
    } cases[] = {{nullptr, true}, {1, true}, {2, true}, {3, false}, {8, true}, {11, true}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.landingType.dump());
        auto ad = std::make_shared<VLTAd>(Json{{"id", 1}, {"creative", {{"landing_type", c.landingType}}}}, "unit",
                                          Clock::WallTime{});
        auto info = VLTNativeAdInteractor::createLaunchInfo("https://shop.example/c", ad);
        EXPECT_EQ(info->shouldLandingExternalBrowser(), c.external);
        EXPECT_EQ(info->url(), "https://shop.example/c");
        EXPECT_EQ(info->ad(), ad);
        EXPECT_EQ(info->article(), nullptr);
    }
}

// The store road sends the click-state GET and opens the store sheet with the
// product's parameters without waiting for the click-state answer (which
// here fails).
TEST_F(InteractorRoadTest, AStoreLinkClickSendsTheClickStateAndOpensTheSheet) {
    server.on("GET", "/click").respondJson(404, Json{{"result", false}}).delay(std::chrono::milliseconds(50));
    server.on("GET", "/store/products/1")
        .respondJson(200, Json{{"version", "4.0"},
                               {"adnetwork_id", "net.example"},
                               {"campaign_id", 42},
                               {"itunes_item_id", 1234567890},
                               {"nonce", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
                               {"source_app_id", 987654321},
                               {"timestamp", 1700000000000LL},
                               {"signature", "sig"}});
    auto ad = std::make_shared<VLTAd>(Json{{"id", 5},
                                           {"revenue_type", "cpc"},
                                           {"sk_store_product_url", server.url("/store/products/1")},
                                           {"events", Json::array({{{"event_type", "landed"}}})},
                                           {"creative", {{"type", "NATIVE"}}}},
                                      "unit", Clock::WallTime{});
    ad->creative()->setEncodedClickUrl(server.url("/click"));
    auto presenter = kitNativeProvider()->createNativeAdPresenter(ad, view);
    presenter->clicked();
    ASSERT_TRUE(vt::pumpUntil([&] { return root->presentedViewController() != nullptr && requestsTo("/click") == 1; }));
    auto sheet = std::dynamic_pointer_cast<StoreProductViewController>(root->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->parameters());
    EXPECT_EQ(sheet->parameters()->size(), 8u);
    EXPECT_EQ(requestsTo("/store/products/1"), 1u);
    EXPECT_EQ(view->journal, std::vector<std::string>{"click 5"});
}

// A click on an in-app landing: the interactor hands the landing reward
// manager and the launcher one text, so the browser shows the click's own
// landing, and the stay ends in exactly one reward request.
TEST_F(InteractorRoadTest, AnInAppLandingStayEndsInOneRewardRequest) {
    server.on("GET", "/track");
    server.on("GET", "/status").respondJson(200, Json{{"reward_status", "success"}});
    Json event = {{"event_type", "landed"},
                  {"tracking_urls", {server.url("/track")}},
                  {"reward",
                   {{"amount", 7},
                    {"status", "receivable"},
                    {"status_check_url", server.url("/status")},
                    {"extra", {{"minimum_stay_duration", 2}}}}}};
    auto ad = std::make_shared<VLTAd>(
        Json{{"id", 11},
             {"revenue_type", "cpc"},
             {"creative", {{"type", "NATIVE"}, {"title", "Spring sale"}, {"landing_type", 3}}},
             {"events", {event}}},
        "unit", Clock::WallTime{});
    // A click URL that the URL converter must escape: the escaped text is the one both are given.
    ad->creative()->setEncodedClickUrl("https://shop.example/landing?q=a b");
    auto presenter = kitNativeProvider()->createNativeAdPresenter(ad, view);
    presenter->clicked();
    RunLoop::main().runUntilIdle();

    auto navigation = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<KestradBrowserViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->landingInfo()->title(), "Spring sale") << "the click's own landing";
    EXPECT_EQ(screen->landingInfo()->reward(), 7);

    presenter.reset();  // the pending landing reward keeps the presenter
    vt::TestWebEngine::of(screen->webView())->finish();
    vt::advanceSeconds(2);
    ASSERT_TRUE(vt::pumpUntil([&] { return view->journal.size() >= 3; }));
    vt::pumpFor(std::chrono::milliseconds(30));
    vt::advanceSeconds(5);
    EXPECT_EQ(view->journal, (std::vector<std::string>{"click 11", "start 11", "success 11"}));
    EXPECT_EQ(requestsTo("/track"), 1u);
    EXPECT_EQ(requestsTo("/status"), 1u);
}

namespace {

// The host of a native ad view: each reward result, with the ad's id.
struct RewardHost : VLTNativeAdViewDelegate {
    std::vector<std::string> results;
    void VLTNativeAdViewWillRequestRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {}
    void VLTNativeAdViewDidRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad, VLTRewardResult r) override {
        results.push_back(ad->Id().value_or("-") + " " + std::to_string(r));
    }
    void VLTNativeAdViewDidParticipateAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {}
};

struct NativeAdLandingTest : ::testing::Test, vt::ScreenHarness {};

}  // namespace

// Clicks through the window on ads with an open "landed" reward whose landing
// can never report (it opens outside the app, or the in-app browser cannot be
// shown): the host hears one result per click, and once the view lets them go
// nothing of the clicks stays alive: ad, presenter, interactor, manager.
TEST_F(NativeAdLandingTest, ClicksWhoseLandingCanNeverReportLeaveNothingBehind) {
    struct Case {
        const char* name;
        Json landingType;
        bool refuse;
    } cases[] = {{"external browser", 1, false}, {"in-app browser with nothing to show it on", 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = std::make_shared<RewardHost>();
        auto adView = VLTNativeAdView::create(Rect::make(0, 100, 300, 250));
        auto button = std::make_shared<View>(Rect::make(10, 200, 100, 40));
        adView->addSubview(button);
        adView->setDelegate(host);
        root->view()->addSubview(adView);
        settle();
        std::vector<std::weak_ptr<void>> held;
        for (int i = 1; i <= 3; ++i) {
            auto ad = std::make_shared<VLTAd>(
                Json{{"id", i},
                     {"revenue_type", "cpc"},
                     {"creative", {{"type", "NATIVE"}, {"landing_type", c.landingType}}},
                     {"events", {{{"event_type", "landed"}, {"reward", {{"amount", 7}, {"status", "receivable"}}}}}}},
                "unit", Clock::WallTime{});
            ad->creative()->setEncodedClickUrl("https://shop.example/c?id=" + std::to_string(i));
            adView->setAd(ad);
            adView->setClickableViews({button});
            auto presenter = vt::VLTNativeAdViewTestAccess::presenter(*adView);
            auto interactor = std::dynamic_pointer_cast<VLTNativeAdInteractor>(presenter->interactor());
            ASSERT_TRUE(interactor);
            held.insert(held.end(), {ad, presenter, interactor, interactor->landingRewardManager()});
            // Another key window without a root: the browser has no controller to be shown on.
            auto elsewhere = std::make_shared<Window>(Rect::make(0, 0, 375, 812));
            if (c.refuse) Application::shared()->setKeyWindow(elsewhere);
            tap(button);
            window->makeKeyAndVisible();
            settle();
        }
        EXPECT_EQ(host->results, (std::vector<std::string>{"1 3", "2 3", "3 3"}));
        adView->removeFromSuperview();
        adView.reset();
        button.reset();
        advance(1);
        for (std::size_t i = 0; i < held.size(); ++i)
            EXPECT_TRUE(held[i].expired()) << "click " << i / 4 + 1 << ", object " << i % 4
                                           << " (ad, presenter, interactor, manager) is still alive";
    }
}
