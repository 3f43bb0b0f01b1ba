/*
 * Tests the ads manager end to end. Each test loads a fixture through VastAdsLoader into a
 * container view inside a shown window, then drives the manager with commands, the clock or a
 * scripted engine. Listener records every loader and manager callback as a word, so a test can
 * check the exact order of what the delegates heard.
 */
#include <velotra/platform/Media/VastAdsManager.h>

#include <velotra/platform/Media/VastAdEngine.h>
#include <velotra/platform/Media/VastAdsLoader.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/Fixtures.h>
#include <velotra/testing/MediaTestSupport.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

namespace velotra::platform {
namespace {

using testing::advanceSeconds;

// Hears the loader and the manager; writes every answer as a word.
struct Listener : VastAdsLoaderDelegate, VastAdsManagerDelegate {
    // Holds one entry per callback, in the order they were delivered.
    std::vector<std::string> heard;
    std::shared_ptr<VastAdsManager> manager;
    std::optional<VastAdError> error;

    void adsLoaderLoadedAds(VastAdsLoader&, const std::shared_ptr<VastAdsManager>& loaded) override {
        heard.push_back("loaded ads");
        manager = loaded;
    }
    void adsLoaderFailed(VastAdsLoader&, const VastAdError& e) override {
        heard.push_back("load failed");
        error = e;
    }
    void adsManagerDidReceiveAdEvent(VastAdsManager&, const VastAdEvent& event) override {
        heard.push_back(event.typeString);
    }
    void adsManagerDidReceiveAdError(VastAdsManager&, const VastAdError& e) override {
        heard.push_back("ad error");
        error = e;
    }
};

class VastAdsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::installManualClock();
        controller_ = std::make_shared<ViewController>();
        controller_->view()->setFrame(Rect{0, 0, 320, 180});
        window_->setHidden(false);
        window_->addSubview(controller_->view());
        loader_ = std::make_shared<VastAdsLoader>();
        loader_->setDelegate(listener_);
    }
    // Requests `document` and answers with the manager (null when refused), its delegate set.
    std::shared_ptr<VastAdsManager> load(const std::string& document) {
        auto container = std::make_shared<VastAdDisplayContainer>(controller_->view(), controller_);
        loader_->requestAds(VastAdsRequest{std::make_shared<const std::string>(document), container});
        // The loader must answer on a later turn, so nothing may be heard before the run loop
        // runs.
        EXPECT_TRUE(listener_->heard.empty()) << "answered inside requestAds";
        RunLoop::main().runUntilIdle();
        // The delegate is attached after loading, so the first manager event heard is the Loaded
        // that initialize posts.
        if (listener_->manager) listener_->manager->setDelegate(listener_);
        return listener_->manager;
    }
    std::shared_ptr<Listener> listener_ = std::make_shared<Listener>();
    std::shared_ptr<Window> window_ = std::make_shared<Window>(Rect{0, 0, 320, 180});
    std::shared_ptr<ViewController> controller_;
    std::shared_ptr<VastAdsLoader> loader_;
};

TEST_F(VastAdsManagerTest, PlaysTheAdOnTheClockWithEveryEventOnALaterTurn) {
    // With a 15 s ad the quartiles fall at 3.75, 7.5 and 11.25 s.
    auto manager = load(testing::loadFixtureText("vast/inline_v2.xml"));  // 15 s
    ASSERT_TRUE(manager);
    EXPECT_EQ(loader_->requestCount(), 1u);

    manager->initialize(VastAdsRenderingSettings{true, {}});
    // Only "loaded ads" has been heard so far, because the Loaded event is still queued.
    EXPECT_EQ(listener_->heard.size(), 1u);
    ASSERT_TRUE(manager->adView());
    EXPECT_EQ(manager->adView()->superview(), controller_->view());
    EXPECT_EQ(manager->adView()->gestureRecognizers().size(), 1u);
    // The centre (160, 90) of the 320 by 180 container lands on the ad view, whose frame copies
    // the container's bounds.
    EXPECT_TRUE(window_->tap(Point{160, 90}));  // the ad view fills the container
    EXPECT_EQ(manager->adViewTapCount(), 1);
    RunLoop::main().runUntilIdle();

    manager->setVolume(0);
    manager->start();
    EXPECT_TRUE(manager->playbackInfo().isPlaying);
    advanceSeconds(4);  // past the first quartile (3.75 s)
    EXPECT_DOUBLE_EQ(manager->playbackInfo().currentMediaTime, 4);
    manager->pause();
    advanceSeconds(60);
    // Sixty paused seconds leave the position at 4.
    EXPECT_DOUBLE_EQ(manager->playbackInfo().currentMediaTime, 4);
    manager->resume();
    // 4 + 11 = 15 s reaches the end, so playback stops.
    advanceSeconds(11);
    EXPECT_FALSE(manager->playbackInfo().isPlaying);
    EXPECT_EQ(listener_->heard,
              (std::vector<std::string>{"loaded ads", "Loaded", "Started", "FirstQuartile", "Pause", "Resume",
                                        "Midpoint", "ThirdQuartile", "Complete", "AllAdsCompleted"}));
    // The history has one entry, because setVolume was called once, with 0.
    EXPECT_EQ(manager->volumeHistory(), std::vector<float>{0.0f});
    EXPECT_TRUE(manager->settings()->disableUi);

    manager->start();  // the ad is over: ignored
    manager->destroy();
    EXPECT_EQ(manager->adView()->superview(), nullptr);
    RunLoop::main().runUntilIdle();
    // The count is still ten: the ignored start and the destroy add nothing.
    EXPECT_EQ(listener_->heard.size(), 10u);
}

TEST_F(VastAdsManagerTest, NothingReachesTheDelegateOnceDestroyed) {
    auto manager = load(testing::loadFixtureText("vast/inline_v4_oneline.xml"));
    ASSERT_TRUE(manager);
    manager->initialize({});
    manager->destroy();  // the loaded event is still queued
    advanceSeconds(60);
    // Only the loader's answer is heard: the queued Loaded was dropped and no playback event
    // follows.
    EXPECT_EQ(listener_->heard, std::vector<std::string>{"loaded ads"});
}

TEST_F(VastAdsManagerTest, ARefusedDocumentAnswersTheReadersError) {
    // A wrapper is refused at load time: no manager is made, and adsLoaderFailed carries the
    // reader's code and message.
    EXPECT_FALSE(load(testing::loadFixtureText("vast/wrapper_v3.xml")));
    ASSERT_TRUE(listener_->error);
    EXPECT_EQ(listener_->error->code, vast_error::kWrapper);
    EXPECT_NE(listener_->error->message->find("wrapper"), std::string::npos);
}

TEST_F(VastAdsManagerTest, AScriptedEngineDrivesQuartilesAndInjectsAPlaybackError) {
    testing::installScriptedVastEngines();
    auto manager = load(testing::loadFixtureText("vast/inline_v2.xml"));
    ASSERT_TRUE(manager);
    // The scripted engine lets the test report positions, failures and the end directly.
    auto engine = testing::ScriptedVastAdEngine::of(*manager);
    ASSERT_TRUE(engine);
    manager->initialize({});
    manager->start();
    // 8 s passes 3.75 and 7.5 but not 11.25, so only FirstQuartile and Midpoint are sent.
    engine->moveTo(8);  // past the first two quartiles at once
    // Code 402 with no message; the manager turns Failed and stops the engine.
    engine->fail(402, std::nullopt);
    engine->finish();  // after a failure: nothing
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener_->heard, (std::vector<std::string>{"loaded ads", "Loaded", "Started", "FirstQuartile",
                                                          "Midpoint", "ad error"}));
    EXPECT_EQ(listener_->error->code, 402);
    EXPECT_FALSE(listener_->error->message);
    // begin comes from start and stop from the failure; finish added no command.
    EXPECT_EQ(engine->commands(), (std::vector<std::string>{"begin", "stop"}));
}

}  // namespace
}  // namespace velotra::platform
