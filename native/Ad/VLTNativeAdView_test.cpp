// The native ad view in a window (the screen harness): clicks through the
// host's gate, impression registration, late reports of an earlier ad's
// presenter, the fullscreen guard and the media view's player delegate; and
// the kit's own video road from the window to the postback.

#include <velotra/native/Ad/VLTNativeAdView.h>

#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>
#include <velotra/Libraries/MivoVideoPlayer/MivoAVPlayer.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Lib/Auth/MivoAuthLocalDataSource.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/native/Ad/VLTNativeAdFullscreenHooks.h>
#include <velotra/native/Ad/VLTNativeAdPresenter.h>
#include <velotra/native/Fullscreen/VLTFullscreenVideoHooks.h>
#include <velotra/native/Fullscreen/VLTFullscreenVideoViewController.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/testing/Fixtures.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/MediaTestSupport.h>
#include <velotra/testing/NativeAdTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/VideoPlayerTestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

using Journal = std::vector<std::string>;

// The host: writes every message with the ad's id; answers the click gate
// as told (nullopt: does not answer).
class HostRecorder : public VLTNativeAdViewDelegate {
public:
    explicit HostRecorder(Journal& journal) : journal_(journal) {}
    void VLTNativeAdViewWillRequestRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) override {
        note("willRequest", ad);
    }
    void VLTNativeAdViewDidRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad, VLTRewardResult r) override {
        note("reward " + std::to_string(r), ad);
    }
    void VLTNativeAdViewDidParticipateAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) override {
        note("participate", ad);
    }
    void VLTNativeAdViewDidImpressAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) override {
        note("impress", ad);
    }
    std::optional<bool> VLTNativeAdViewShouldClickAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {
        return gate;
    }
    void VLTNativeAdViewDidClickAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) override { note("click", ad); }
    std::optional<bool> gate;

private:
    void note(const std::string& what, const std::shared_ptr<VLTAd>& ad) {
        journal_.push_back("host." + what + " " + (ad ? ad->Id().value_or("-") : "null"));
    }
    Journal& journal_;
};

std::shared_ptr<VLTAd> makeAd(const char* id, const char* type = "NATIVE") {
    auto ad = std::make_shared<VLTAd>(Json{{"id", id}, {"revenue_type", "cpc"}, {"creative", {{"type", type}}},
                                           {"events", Json::array({{{"event_type", "landed"}}})}},
                                      "unit", Clock::WallTime{});
    ad->creative()->setEncodedClickUrl(std::string("https://shop.example/c?id=") + id);
    return ad;
}

struct NativeAdViewTest : ::testing::Test, vt::ScreenHarness {
    void SetUp() override {
        vt::VLTNativeAdViewTestAccess::setPresenterMaker(
            *adView, [this](const std::shared_ptr<VLTAd>& ad, const std::shared_ptr<VLTNativeAdViewProtocol>& view) {
                return VLTNativeAdPresenter::create(ad, view, interactor);
            });
        adView->setDelegate(host);
        adView->addSubview(button);
        root->view()->addSubview(adView);
        settle();
    }
    void TearDown() override { interactor->release(); }

    Journal journal;
    std::shared_ptr<vt::FakeNativeAdInteractor> interactor = std::make_shared<vt::FakeNativeAdInteractor>(journal);
    std::shared_ptr<HostRecorder> host = std::make_shared<HostRecorder>(journal);
    std::shared_ptr<VLTNativeAdView> adView = VLTNativeAdView::create(Rect::make(0, 100, 300, 250));
    std::shared_ptr<View> button = std::make_shared<View>(Rect::make(10, 200, 100, 40));
};

}  // namespace

TEST_F(NativeAdViewTest, TheHostsGateDecidesTapsAndThePlayersPlay) {
    auto media = VLTMediaView::create(Rect::make(0, 0, 300, 150));
    adView->setMediaView(media);
    struct Case {
        std::optional<bool> gate;
        bool clicks;
    } cases[] = {{std::nullopt, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gate ? (*c.gate ? "yes" : "no") : "not answered");
        journal.clear();
        host->gate = c.gate;
        adView->setAd(makeAd("1"));
        adView->setClickableViews({button});
        adView->setClickableViews({button});  // set again: still one recognizer
        tap(button);
        const Journal clicked = {"recordClick", "host.click 1", "open https://shop.example/c?id=1 +callbacks"};
        EXPECT_EQ(journal, c.clicks ? clicked : Journal{});
        EXPECT_EQ(adView->MivoVideoPlayerShouldPlay(*media->videoPlayer()), c.clicks);
    }
    EXPECT_EQ(button->gestureRecognizers().size(), 1u);
}

TEST_F(NativeAdViewTest, TheViewIsTrackedWhileInAWindowAndImpressesItsAdOnce) {
    auto& tracker = MivoImpressionTracker::sharedInstance();
    EXPECT_TRUE(tracker.isRegistered(adView.get()));
    advance(0.1);
    EXPECT_TRUE(journal.empty()) << "no ad: not tracked";

    adView->setAd(makeAd("2"));
    advance(0.1);
    EXPECT_EQ(journal, (Journal{"recordImpression", "host.impress 2"}));

    adView->removeFromSuperview();
    EXPECT_FALSE(tracker.isRegistered(adView.get()));
    root->view()->addSubview(adView);
    EXPECT_TRUE(tracker.isRegistered(adView.get()));
    advance(0.1);
    EXPECT_EQ(tracker.count(adView.get()), 1u) << "seen again";
    EXPECT_EQ(journal.size(), 2u) << "the ad was impressed already";
}

// An ad nobody can see is not impressed: under the host's opaque picture
// (an image view: it takes no touches, so a tap would pass through it), and
// in a clipping container that shows 14 % of it.
TEST_F(NativeAdViewTest, AnAdNobodyCanSeeIsNotImpressed) {
    auto picture = std::make_shared<ImageView>(window->bounds());
    picture->setBackgroundColor(Color::rgba(0.1, 0.1, 0.1));
    root->view()->addSubview(picture);
    adView->setAd(makeAd("31"));
    advance(1);
    EXPECT_EQ(journal, Journal{});
    picture->removeFromSuperview();
    advance(0.1);
    EXPECT_EQ(journal, (Journal{"recordImpression", "host.impress 31"}));

    journal.clear();
    auto container = std::make_shared<View>(Rect::make(20, 120, 150, 90));
    container->setClipsToBounds(true);
    root->view()->addSubview(container);
    adView->setFrame(Rect::make(-112, -80, 375, 250));  // its centre inside the container
    container->addSubview(adView);
    adView->setAd(makeAd("32"));
    advance(1);
    EXPECT_EQ(journal, Journal{});
    container->setClipsToBounds(false);  // 75 % shows in the window
    advance(0.1);
    EXPECT_EQ(journal, (Journal{"recordImpression", "host.impress 32"}));
}

// An ad view in a window the host lets go, without taking the view out
// first, goes with the window: nothing holds it, nothing is impressed.
TEST_F(NativeAdViewTest, AnAdViewGoesWithTheWindowTheHostLetsGo) {
    auto other = std::make_shared<Window>(window->frame());
    auto page = std::make_shared<ViewController>();
    other->setRootViewController(page);
    auto card = VLTNativeAdView::create(Rect::make(0, 100, 300, 250));
    vt::VLTNativeAdViewTestAccess::setPresenterMaker(
        *card, [this](const std::shared_ptr<VLTAd>& ad, const std::shared_ptr<VLTNativeAdViewProtocol>& view) {
            return VLTNativeAdPresenter::create(ad, view, interactor);
        });
    card->setDelegate(host);
    page->view()->addSubview(card);
    card->setAd(makeAd("33"));
    std::weak_ptr<VLTNativeAdView> weak = card;
    card.reset();
    other->makeKeyAndVisible();
    advance(0.2);
    EXPECT_EQ(journal, (Journal{"recordImpression", "host.impress 33"}));
    journal.clear();
    other->setHidden(true);  // put away and let go, the view still in it
    window->makeKeyAndVisible();
    other.reset();
    page.reset();
    advance(0.5);
    EXPECT_TRUE(weak.expired()) << "the ad view outlives its window";
    EXPECT_EQ(journal, Journal{});
}

// A landing reward that arrives after the view was given another ad reaches
// the host with the ad it was earned for.
TEST_F(NativeAdViewTest, ALateLandingRewardNamesTheAdItWasEarnedFor) {
    adView->setAd(makeAd("old"));
    adView->setClickableViews({button});
    tap(button);
    adView->setAd(makeAd("new"));
    journal.clear();
    interactor->landingStart();
    interactor->landingDone(0);
    EXPECT_EQ(journal, (Journal{"host.willRequest old", "host.reward 0 old", "host.participate old"}));
}

TEST_F(NativeAdViewTest, TheFullscreenScreenIsPresentedOnceAtATime) {
    int made = 0;
    std::vector<VLTNativeAdFullscreenHooks::Events> events;
    velotra::testing::VLTNativeAdFullscreenHooksTestAccess::install(
        {[&](const std::shared_ptr<MivoPlayerProtocol>&, const std::shared_ptr<VLTAd>&, bool autoplay,
             VLTNativeAdFullscreenHooks::Events e) {
             EXPECT_TRUE(autoplay);
             ++made;
             events.push_back(std::move(e));
             return std::make_shared<ViewController>();
         },
         [](bool) { return std::shared_ptr<TransitioningDelegate>(); }});
    auto ad = makeAd("3", "VIDEO");
    ad->creative()->setVideoAdMetadata(std::make_shared<VLTVideoAdMetadata>(Json::object()));
    adView->setAd(ad);

    adView->switchToFullscreen();
    adView->switchToFullscreen();  // while the first is being presented
    EXPECT_EQ(made, 1);
    settle();
    auto screen = root->presentedViewController();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->modalPresentationStyle(), ModalPresentationStyle::Custom);
    adView->switchToFullscreen();  // on screen, not being dismissed
    EXPECT_EQ(made, 1);

    screen->dismiss(true);
    settle();
    events.back().didDismiss();
    adView->switchToFullscreen();
    EXPECT_EQ(made, 2);
    settle();
}

TEST_F(NativeAdViewTest, AReplacedMediaViewsPlayerForgetsThisViewOnly) {
    auto first = VLTMediaView::create();
    auto second = VLTMediaView::create();
    adView->setMediaView(first);
    EXPECT_EQ(first->fillMode(), MivoMediaViewFillModeAspectFill);
    EXPECT_EQ(first->videoPlayer()->delegate().get(), static_cast<MivoVideoPlayerDelegate*>(adView.get()));
    adView->setMediaView(second);
    EXPECT_EQ(first->videoPlayer()->delegate(), nullptr);
    EXPECT_EQ(second->videoPlayer()->delegate().get(), static_cast<MivoVideoPlayerDelegate*>(adView.get()));

    // A player that meanwhile reports to another view keeps it.
    auto otherView = VLTNativeAdView::create();
    otherView->setMediaView(second);
    adView->setMediaView(first);
    EXPECT_EQ(second->videoPlayer()->delegate().get(), static_cast<MivoVideoPlayerDelegate*>(otherView.get()));
}

TEST_F(NativeAdViewTest, RemainingTimeShowsOnlyWhileARewardIsOpen) {
    auto media = VLTMediaView::create();
    adView->setMediaView(media);
    struct Case {
        double reward;
        bool rewarded;
        bool shows;
    } cases[] = {{10, false, true}, {10, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        auto ad = std::make_shared<VLTAd>(Json{{"id", 4}, {"action_reward", c.reward}, {"creative", {{"type", "VIDEO"}}}},
                                          "unit", Clock::WallTime{});
        if (c.rewarded) ad->setAsRewarded();
        adView->setAd(ad);
        EXPECT_EQ(adView->MivoVideoPlayerShouldShowRemainingTime(*media->videoPlayer()), c.shows);
    }
}

TEST_F(NativeAdViewTest, TheVideoGoesToTheBuiltInFullscreenScreenAndComesBack) {
    auto media = VLTMediaView::create(Rect::make(0, 0, 300, 150));
    adView->setMediaView(media);
    auto ad = makeAd("5", "VIDEO");
    ad->creative()->setVideoAdMetadata(std::make_shared<VLTVideoAdMetadata>(
        Json{{"minimumTime", 5}, {"landingUrl", "https://land.example/"}, {"visible_final", true}}));
    adView->setAd(ad);
    auto engine = std::make_shared<vt::FakeMivoEngine>(30);
    media->loadVideoWithMivoPlayer(engine, true, std::nullopt);
    settle();

    adView->switchToFullscreen();
    advance(0.5);
    auto screen = std::dynamic_pointer_cast<VLTFullscreenVideoViewController>(root->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->mivoPlayer(), engine);
    EXPECT_EQ(engine->attachedView(), screen->mediaView()->videoPlayer()->videoView());
    EXPECT_TRUE(engine->isPlaying());
    advance(6);
    EXPECT_TRUE(engine->isPlaying());

    tap(screen->closeButton());
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(engine->attachedView(), media->videoPlayer()->videoView());
    EXPECT_EQ(media->videoPlayer()->mivoPlayer(), engine);
    EXPECT_EQ(screen->mediaView()->videoPlayer()->mivoPlayer(), nullptr);  // the screen let it go
}

namespace {

constexpr const char* kVideoUrl = "https://cdn.example/ad.mp4";

// The kit's own video road, from the window to the postback: the kit's
// provider, presenter and interactor; a URL video (30 s, from a catalogue) or
// a VAST video (15 s) playing on the clock; the video metadata's postback on
// a loopback server. The card's media view fills the top of the ad view.
struct VideoRoadTest : ::testing::Test, vt::ScreenHarness {
    VideoRoadTest() {
        // Rewards are claimed for a signed-in user with a token.
        VelotraInternal::sharedInstance()->authManager()->setUserProfile(
            std::make_shared<VLTUserProfile>(std::string("user-1")));
        VelotraInternal::sharedInstance()->provider()->userDefaults()->set(MivoAuthLocalDataSource::kTokenKey,
                                                                           std::string("tok-1"));
        catalogue->entries[kVideoUrl].duration = 30;
        server.on("POST", "/postback").respondJson(200, Json{{"status", "ok"}});
        adView->setDelegate(host);
        adView->addSubview(media);
        adView->setMediaView(media);
        root->view()->addSubview(adView);
        settle();
    }

    // A video ad of `type` ("VIDEO" or "VAST") that plays by itself and pays
    // 10 points once 5 seconds were played.
    std::shared_ptr<VLTAd> videoAd(int id, const std::string& type = "VIDEO") {
        Json creative = {{"type", type}, {"autoplay", 2}};
        if (type == "VAST")
            creative["vast_tag"] = vt::loadFixtureText("vast/inline_v2.xml");
        else
            creative["streaming_video_url"] = kVideoUrl;
        auto ad = std::make_shared<VLTAd>(Json{{"id", id}, {"action_reward", 10}, {"creative", creative}}, "unit",
                                          Clock::WallTime{});
        ad->creative()->setVideoAdMetadata(std::make_shared<VLTVideoAdMetadata>(
            Json{{"minimumTime", 5}, {"postbackUrl", server.url("/postback")}}));
        return ad;
    }

    // Sets the card and waits until its engine is in the card's player.
    std::shared_ptr<MivoPlayerProtocol> show(const std::shared_ptr<VLTAd>& ad) {
        auto before = media->videoPlayer()->mivoPlayer();
        adView->setAd(ad);
        EXPECT_TRUE(vt::pumpUntil([&] {
            auto engine = media->videoPlayer()->mivoPlayer();
            return engine && engine != before;
        }));
        settle();
        return media->videoPlayer()->mivoPlayer();
    }

    // What the host heard about `id`'s reward, once the postbacks sent so far answered.
    Journal rewardHeard(int id) {
        const std::string suffix = " " + std::to_string(id);
        auto heard = [&] {
            Journal lines;
            for (const auto& line : journal)
                if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                    (line.rfind("host.willRequest", 0) == 0 || line.rfind("host.reward", 0) == 0 ||
                     line.rfind("host.participate", 0) == 0))
                    lines.push_back(line);
            return lines;
        };
        vt::pumpUntil([&] {
            auto lines = heard();
            return lines.empty() || lines.back().rfind("host.willRequest", 0) != 0;
        });
        return heard();
    }

    // The person opens the card's controls, then its fullscreen button: the
    // screen the kit presented, or null.
    std::shared_ptr<VLTFullscreenVideoViewController> openFullscreen() {
        tap(media->videoPlayer(), Point{20, 20});
        tap(media->videoPlayer()->overlay()->fullscreenButton);
        advance(0.5);
        return std::dynamic_pointer_cast<VLTFullscreenVideoViewController>(root->presentedViewController());
    }

    std::size_t postbacks() const { return server.requestCount(); }

    vt::LoopbackServer server;
    vt::ServiceEnvironment environment{server.baseUrl()};
    std::shared_ptr<vt::MediaCatalogue> catalogue = vt::installMediaCatalogue();
    Journal journal;
    std::shared_ptr<HostRecorder> host = std::make_shared<HostRecorder>(journal);
    std::shared_ptr<VLTNativeAdView> adView = VLTNativeAdView::create(Rect::make(0, 100, 300, 250));
    std::shared_ptr<VLTMediaView> media = VLTMediaView::create(Rect::make(0, 0, 300, 157));
};

}  // namespace

// The host's click gate holds a video's automatic start at load as it holds a
// tap on play: a visible video that plays by itself, on a card whose host
// answers no, stays paused and earns nothing.
TEST_F(VideoRoadTest, TheHostsClickGateHoldsTheAutoplayAtLoad) {
    host->gate = false;
    for (const std::string type : {"VIDEO", "VAST"}) {
        SCOPED_TRACE(type);
        journal.clear();
        auto engine = show(videoAd(91, type));
        advance(8);
        vt::pumpFor(std::chrono::milliseconds(30));
        EXPECT_FALSE(engine->isPlaying());
        EXPECT_LT(engine->currentTime().seconds(), 1.0);
        EXPECT_EQ(postbacks(), 0u);
        EXPECT_EQ(journal, Journal{"host.impress 91"});
    }
}

// A card set again (the same ad or another) while its video plays in the
// fullscreen screen waits until the screen is gone: the screen's video plays
// on with its picture, no second video plays under it, the video watched past
// its minimum there is paid as without the new card (also when the answer
// comes after the screen went), and the last card set is rendered once the
// screen is gone, whichever way it goes.
TEST_F(VideoRoadTest, ACardSetWhileItsFullscreenVideoShowsWaitsUntilTheScreenIsGone) {
    struct Case {
        const char* name;
        bool sameAd;
        bool hostDismisses;  // the host dismisses what its root presents; else the screen's close button
        bool slowReply;      // the postback answers after the screen is gone
    } cases[] = {
        {"the same ad, closed before the postback answers", true, false, true},
        {"another ad, the host dismisses", false, true, false},
        {"another ad, closed before the postback answers", false, false, true},
    };
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        id += 2;
        server.on("POST", "/postback").delay(std::chrono::milliseconds(c.slowReply ? 500 : 0));
        const std::size_t sent = postbacks();
        journal.clear();
        auto ad = videoAd(id);
        auto engine = show(ad);
        advance(0.5);
        ASSERT_TRUE(engine->isPlaying());

        // The user opens the controls and the fullscreen screen.
        auto screen = openFullscreen();
        ASSERT_TRUE(screen);
        ASSERT_EQ(screen->mivoPlayer(), engine);
        advance(1);

        auto next = c.sameAd ? ad : videoAd(id + 1);
        adView->setAd(next);
        EXPECT_EQ(adView->ad(), next) << "the view answers the ad it was given";
        vt::pumpFor(std::chrono::milliseconds(20));  // a URL engine would be made meanwhile
        advance(4);
        EXPECT_TRUE(engine->isPlaying()) << "the fullscreen video plays on";
        auto picture = std::dynamic_pointer_cast<MivoAVPlayer>(engine)->playerView();
        EXPECT_EQ(picture->superview(), screen->mediaView()->videoPlayer()->videoView()) << "with its picture";
        EXPECT_EQ(media->videoPlayer()->mivoPlayer(), engine) << "no second video in the card";
        ASSERT_TRUE(server.waitForRequests(sent + 1)) << "the minimum was passed in fullscreen";

        if (c.hostDismisses)
            root->dismiss(true);
        else
            tap(screen->closeButton());
        advance(1);
        ASSERT_EQ(root->presentedViewController(), nullptr);
        ASSERT_TRUE(vt::pumpUntil([&] {
            auto inCard = media->videoPlayer()->mivoPlayer();
            return inCard && inCard != engine;
        })) << "the card set meanwhile is rendered";
        auto presenter = vt::VLTNativeAdViewTestAccess::presenter(*adView);
        ASSERT_TRUE(presenter);
        EXPECT_EQ(presenter->ad(), next);
        EXPECT_EQ(rewardHeard(id), (Journal{"host.willRequest " + std::to_string(id),
                                            "host.reward 0 " + std::to_string(id),
                                            "host.participate " + std::to_string(id)}));
        EXPECT_EQ(postbacks(), sent + 1);
    }
}

// A video nobody can see neither starts by itself nor counts towards its
// reward, a URL and a VAST video alike: set on a card that is hidden, at
// alpha 0, under the host's opaque full-screen picture (which takes no
// touches), in a window that is not shown, or while the application is in the
// background, it stays paused and earns nothing; one that plays and then
// stops being seen pauses at the next tick and earns nothing either.
TEST_F(VideoRoadTest, AVideoNobodyCanSeeNeitherPlaysNorIsPaid) {
    auto panel = std::make_shared<ImageView>(window->bounds());
    panel->setBackgroundColor(Color{0.1, 0.1, 0.1, 1});
    auto notShown = std::make_shared<Window>(Rect::make(0, 0, 375, 812));
    struct Cover {
        const char* name;
        std::function<void()> put, lift;
    };
    const Cover covers[] = {
        {"the card hidden", [&] { adView->setHidden(true); }, [&] { adView->setHidden(false); }},
        {"the card at alpha 0", [&] { adView->setAlpha(0); }, [&] { adView->setAlpha(1); }},
        {"under the host's opaque picture", [&] { root->view()->addSubview(panel); },
         [&] { panel->removeFromSuperview(); }},
        {"in a window that is not shown", [&] { notShown->addSubview(adView); },
         [&] { root->view()->addSubview(adView); }},
        {"the application in the background", [&] { enterBackground(); }, [&] { enterForeground(); }},
    };
    int id = 200;
    for (const std::string type : {"VIDEO", "VAST"}) {
        for (const auto& cover : covers) {
            for (const bool atLoad : {true, false}) {
                SCOPED_TRACE(type + ", " + cover.name + (atLoad ? ", from the load" : ", once it played 2 s"));
                ++id;
                journal.clear();
                const std::size_t sent = postbacks();
                std::shared_ptr<MivoPlayerProtocol> engine;
                if (atLoad) {
                    cover.put();
                    settle();
                    engine = show(videoAd(id, type));
                } else {
                    engine = show(videoAd(id, type));
                    advance(2);
                    EXPECT_TRUE(engine->isPlaying());
                    cover.put();
                    settle();
                }
                const double seen = engine->currentTime().seconds();
                advance(8);
                vt::pumpFor(std::chrono::milliseconds(20));
                EXPECT_FALSE(engine->isPlaying());
                EXPECT_LE(engine->currentTime().seconds(), seen + 0.5) << "paused at the first tick";
                EXPECT_EQ(postbacks(), sent);
                EXPECT_EQ(rewardHeard(id), Journal{});
                cover.lift();
                settle();
            }
        }
    }
}

// While the fullscreen screen shows a card's video, the screen's visibility
// governs it and the card's does not: the card leaving its window (a feed
// reload, the host taking its screen down), hidden or under the host's opaque
// picture, the video plays on in the screen, and the minimum watched there is
// paid. Once the screen is closed the card takes the video back under its own
// visibility: a card that is gone or hidden neither plays nor counts, and
// plays again by itself once it is back.
TEST_F(VideoRoadTest, TheFullscreenVideoAnswersToTheScreenNotToTheCard) {
    auto panel = std::make_shared<ImageView>(window->bounds());
    panel->setBackgroundColor(Color{0.1, 0.1, 0.1, 1});
    struct Case {
        const char* name;
        std::function<void()> put, lift;
    } cases[] = {
        {"the card stays", [] {}, [] {}},
        {"the card leaves its window", [&] { adView->removeFromSuperview(); },
         [&] { root->view()->addSubview(adView); }},
        {"the card hidden", [&] { adView->setHidden(true); }, [&] { adView->setHidden(false); }},
        {"the card under the host's opaque picture", [&] { root->view()->addSubview(panel); },
         [&] { panel->removeFromSuperview(); }},
    };
    int id = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        const std::size_t sent = postbacks();
        journal.clear();
        auto engine = show(videoAd(id));
        advance(0.5);
        ASSERT_TRUE(engine->isPlaying());
        auto screen = openFullscreen();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(engine->isPlaying());

        c.put();
        settle();
        advance(6);
        EXPECT_TRUE(engine->isPlaying()) << "the screen's video plays on";
        EXPECT_GT(engine->currentTime().seconds(), 6.0);
        ASSERT_TRUE(server.waitForRequests(sent + 1)) << "the minimum watched in the screen is paid";
        EXPECT_EQ(rewardHeard(id), (Journal{"host.willRequest " + std::to_string(id),
                                            "host.reward 0 " + std::to_string(id),
                                            "host.participate " + std::to_string(id)}));

        tap(screen->closeButton());
        advance(1);
        ASSERT_EQ(root->presentedViewController(), nullptr);
        ASSERT_EQ(media->videoPlayer()->mivoPlayer(), engine);
        const bool cardSeen = c.name == std::string("the card stays");
        EXPECT_EQ(engine->isPlaying(), cardSeen) << "the card governs the video again";
        const double at = engine->currentTime().seconds();
        advance(2);
        EXPECT_EQ(engine->currentTime().seconds() > at + 1, cardSeen);
        if (!adView->window()) {
            EXPECT_FALSE(media->videoPlayer()->remainingTimeTimer()) << "a tick for nothing";
        }

        c.lift();
        settle();
        advance(1);
        EXPECT_TRUE(engine->isPlaying()) << "the card back in sight plays it by itself";
        EXPECT_EQ(postbacks(), sent + 1);
    }
}

// The screen's own visibility: with the application in the background the
// screen's video pauses and nothing counts; back in the foreground the screen
// plays it again, and only the time seen there counts towards the minimum.
TEST_F(VideoRoadTest, AFullscreenVideoNobodyCanSeePausesAndCountsNothing) {
    const std::size_t sent = postbacks();
    auto engine = show(videoAd(320));
    advance(0.5);
    ASSERT_TRUE(openFullscreen());
    advance(1);
    ASSERT_TRUE(engine->isPlaying());

    enterBackground();
    const double at = engine->currentTime().seconds();
    advance(8);
    vt::pumpFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_LE(engine->currentTime().seconds(), at + 0.5);
    EXPECT_EQ(postbacks(), sent);

    enterForeground();
    advance(1);
    EXPECT_TRUE(engine->isPlaying()) << "the screen plays it again";
    advance(4);
    ASSERT_TRUE(server.waitForRequests(sent + 1));
    EXPECT_EQ(rewardHeard(320), (Journal{"host.willRequest 320", "host.reward 0 320", "host.participate 320"}));
}

// A video the person paused in the fullscreen screen stays paused when the
// screen is seen again (back from the background); their tap on play starts
// it, and only then does the time seen count towards the minimum.
TEST_F(VideoRoadTest, AFullscreenVideoThePersonPausedStaysPausedWhenSeenAgain) {
    const std::size_t sent = postbacks();
    auto engine = show(videoAd(330));
    advance(0.5);
    auto screen = openFullscreen();
    ASSERT_TRUE(screen);
    advance(1);
    ASSERT_TRUE(engine->isPlaying());

    auto player = screen->mediaView()->videoPlayer();
    tap(player, Point{100, 300});
    ASSERT_TRUE(tap(player->overlay()->playButton));
    settle();
    ASSERT_FALSE(engine->isPlaying()) << "the person's pause";

    enterBackground();
    advance(1);
    enterForeground();
    advance(6);
    vt::pumpFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(engine->isPlaying()) << "the screen seen again restarted the paused video";
    EXPECT_EQ(postbacks(), sent);

    if (player->overlay()->isHidden() || player->overlay()->alpha() < 0.5) tap(player, Point{100, 300});
    ASSERT_TRUE(tap(player->overlay()->playButton));
    advance(5);
    EXPECT_TRUE(engine->isPlaying());
    ASSERT_TRUE(server.waitForRequests(sent + 1));
    EXPECT_EQ(rewardHeard(330), (Journal{"host.willRequest 330", "host.reward 0 330", "host.participate 330"}));
}

// The host frees the card while its video plays in the fullscreen screen: the
// minimum the person watches there still earns the reward (the postback is
// sent and the ad is participated), and once the screen is closed nothing of
// the card's road is left: the screen and the engine go.
TEST_F(VideoRoadTest, AVideoWatchedInFullscreenEarnsItsRewardAfterItsCardIsFreed) {
    const std::size_t sent = postbacks();
    auto ad = videoAd(340);
    std::weak_ptr<MivoPlayerProtocol> engine = show(ad);
    advance(0.5);
    std::weak_ptr<VLTFullscreenVideoViewController> screen = openFullscreen();
    ASSERT_FALSE(screen.expired());

    adView->removeFromSuperview();
    adView.reset();
    media.reset();
    settle();
    advance(6);
    ASSERT_TRUE(server.waitForRequests(sent + 1)) << "the minimum watched in the screen is paid";
    vt::pumpFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(ad->isParticipated());
    EXPECT_EQ(postbacks(), sent + 1);

    tap(screen.lock()->closeButton());
    advance(1);
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(screen.expired());
    EXPECT_TRUE(engine.expired());
}
