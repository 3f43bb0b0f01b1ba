/*
 * Exercises the video player end to end in a harness window, using fake engines and a delegate
 * that records what it hears as text lines. Each test builds players through make(), which loads
 * an engine without autoplay and clears the record. The test then drives play, time and finishes
 * through the fakes and compares the recorded lines. Covered are one video playing at a time, the
 * minimum play time, the click gate, what syncUI shows, shipped resources, rewinding, autoplay by
 * visibility, load ordering, uncopied VAST text and the UI timer's lifetime.
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayer.h>

#include <velotra/Libraries/MivoVideoPlayer/MivoImaPlayer.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/Fixtures.h>
#include <velotra/testing/MediaTestSupport.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/VideoPlayerTestSupport.h>

#include <gtest/gtest.h>

#include <functional>

namespace velotra {
namespace {

using testing::advanceSeconds;
using testing::FakeMivoEngine;
using testing::RecordingPlayerDelegate;
using Lines = std::vector<std::string>;

// Players sit in the harness's 320 x 640 window, in front of its root view.
class MivoVideoPlayerTest : public ::testing::Test, public testing::ScreenHarness {
protected:
    // A 320 x 640 window, against which autoplay's visible share and the timer's lifetime are
    // judged.
    MivoVideoPlayerTest() : ScreenHarness(platform::Rect::make(0, 0, 320, 640)) {}
    // A player in the window, with its delegate and an engine loaded without autoplay.
    struct Rig {
        std::shared_ptr<MivoVideoPlayer> player;
        std::shared_ptr<RecordingPlayerDelegate> delegate = std::make_shared<RecordingPlayerDelegate>();
        std::shared_ptr<FakeMivoEngine> engine;
    };
    // duration sets a new fake engine's length, minimum is the minimum play time the delegate
    // hands the player, shared lets two players drive one engine, and y places the 180-high player
    // in the window.
    Rig make(double duration = 30, double minimum = 0, std::shared_ptr<FakeMivoEngine> shared = nullptr, double y = 0) {
        Rig rig;
        rig.player = MivoVideoPlayer::create(platform::Rect::make(0, y, 320, 180));
        rig.delegate->minimum = minimum;
        rig.player->setDelegate(rig.delegate);
        window->addSubview(rig.player);
        rig.engine = shared ? shared : std::make_shared<FakeMivoEngine>(duration);
        rig.player->loadVideoWithMivoPlayer(rig.engine, false);
        // Cleared after the load so that a test's lines start with its own actions.
        rig.delegate->heard.clear();
        settle();
        return rig;
    }
};

TEST_F(MivoVideoPlayerTest, OneVideoPlaysAtATimeAcrossPlayersAndPlayersSharingAnEngineIgnoreEachOther) {
    auto a = make();
    auto b = make();
    auto fullscreen = make(30, 0, a.engine);  // the same engine in a second player

    // a plays for 2 s; b's play then pauses a, which reports the pause at 2.0 and shows its
    // controls again.
    a.player->play();
    advanceSeconds(2);
    b.player->play();
    EXPECT_FALSE(a.engine->isPlaying());
    EXPECT_TRUE(b.engine->isPlaying());
    EXPECT_EQ(a.delegate->heard, (Lines{"willStart", "paused 2.0"}));
    EXPECT_TRUE(a.player->shouldShowControlPanel());

    fullscreen.player->play();  // the shared engine plays; its inline player does not pause it
    EXPECT_TRUE(a.engine->isPlaying());
    EXPECT_FALSE(b.engine->isPlaying());

    b.player->replay();  // a replay counts as a play for the others
    EXPECT_TRUE(b.engine->isPlaying());
    EXPECT_FALSE(a.engine->isPlaying());
}

TEST_F(MivoVideoPlayerTest, TheMinimumPlayTimeIsPassedStrictlyOncePerPlayThrough) {
    struct Case {
        const char* name;
        double duration, minimum;
        std::function<void(Rig&)> script;
        Lines heard;
    } cases[] = {
        {"reported at the tick after 5.0", 30, 5,
         [](Rig& r) {
             r.player->play();
             advanceSeconds(5);
             EXPECT_FALSE(r.player->passedMinimumPlayTime()) << "5.0 is not past 5.0";
             // The pass is strict: at 5.0 nothing is reported, at the 5.5 tick it is, and the next
             // 3 s add no second report.
             advanceSeconds(0.5);
             advanceSeconds(3);
         },
         {"willStart", "passed 5.5"}},
        {"again after a replay", 8, 5,
         [](Rig& r) {
             r.player->play();
             advanceSeconds(8);
             r.engine->finish();
             // The replay starts a new play-through, which passes 5.5 again.
             r.player->replay();
             advanceSeconds(6);
         },
         {"willStart", "passed 5.5", "finished 8.0", "willReplay", "passed 5.5"}},
        {"a finish before the minimum reports both", 10, 20,
         [](Rig& r) {
             r.player->play();
             advanceSeconds(10);
             // A minimum of 20 lies past a 10 s video: the finish reports the pass at 10.0 just
             // before finished.
             r.engine->finish();
         },
         {"willStart", "passed 10.0", "finished 10.0"}},
        {"a minimum of 0 only at the finish", 4, 0,
         [](Rig& r) {
             r.player->play();
             advanceSeconds(4);
             r.engine->finish();
         },
         {"willStart", "passed 4.0", "finished 4.0"}},
        {"another engine's finish is not ours", 4, 0,
         [](Rig& r) {
             r.player->play();
             // A finish from an engine this player never loaded leaves its record unchanged.
             std::make_shared<FakeMivoEngine>(1)->finish();
         },
         {"willStart"}},
    };
    for (auto& c : cases) {
        auto rig = make(c.duration, c.minimum);
        c.script(rig);
        EXPECT_EQ(rig.delegate->heard, c.heard) << c.name;
        // Taken out before the next case so that only one player of this test is in the window.
        rig.player->removeFromSuperview();
    }
}

TEST_F(MivoVideoPlayerTest, EveryLoadSetsWhetherItsEngineIsPastTheMinimum) {
    auto rig = make(30, 5);
    auto watched = std::make_shared<FakeMivoEngine>(30);
    // Seeks the engine to 8 s, past the minimum of 5, before it is handed to the player.
    watched->seekToTime(platform::MediaTime::fromSeconds(8, 10000));
    rig.player->loadVideoWithMivoPlayer(watched, false);
    EXPECT_TRUE(rig.player->passedMinimumPlayTime());  // handed back past the minimum: not reported again

    // The reused player's next video earns its own minimum.
    auto next = std::make_shared<FakeMivoEngine>(30);
    // A fresh engine at 0 s clears the flag, so its own pass is reported at 5.5.
    rig.player->loadVideoWithMivoPlayer(next, false);
    EXPECT_FALSE(rig.player->passedMinimumPlayTime());
    rig.player->play();
    advanceSeconds(6);
    EXPECT_EQ(rig.delegate->heard, (Lines{"willStart", "passed 5.5"}));
}

TEST_F(MivoVideoPlayerTest, TheClickGateBlocksPlayFullscreenLearnMoreReplayAndAutoplayButNotMuteOrTheToggle) {
    using Control = std::shared_ptr<platform::View>;
    auto finish = [](Rig& r) {  // played to its end: the finished panel shows
        r.player->play();
        advanceSeconds(30);
        r.engine->finish();
    };
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;            // with the gate open
        std::function<Control(MivoVideoPlayer&)> control;  // tapped through the window; none: autoplay
        Lines open;  // what the delegate hears with the gate open
    } cases[] = {
        {"play button", [](Rig&) {}, [](MivoVideoPlayer& p) -> Control { return p.overlay()->playButton; },
         {"willStart", "tappedPlay 0"}},
        {"fullscreen button", [](Rig&) {},
         [](MivoVideoPlayer& p) -> Control { return p.overlay()->fullscreenButton; }, {"fullscreen"}},
        {"overlay learn more", [](Rig& r) { r.player->showControlForFullscreenMode(); },
         [](MivoVideoPlayer& p) -> Control { return p.overlay()->learnMoreButton; }, {"learnMore"}},
        {"panel learn more", finish, [](MivoVideoPlayer& p) -> Control { return p.learnMoreButton(); },
         {"learnMore"}},
        {"panel replay", finish, [](MivoVideoPlayer& p) -> Control { return p.replayButton(); },
         {"willReplay", "tappedPlay 0"}},
        {"autoplay", [](Rig&) {}, nullptr, {"tappedPlay 0", "willStart"}},
    };
    // Every case runs twice: with the gate open it must produce its lines, and with the gate
    // closed (false) it must produce nothing at all.
    for (const bool gateOpen : {true, false}) {
        for (const auto& c : cases) {
            auto rig = make();
            c.arrange(rig);
            // Settled while the gate is still open, so whatever the arrangement triggers is
            // cleared from heard before the tap.
            settle();
            rig.delegate->heard.clear();
            rig.delegate->gate = gateOpen ? std::nullopt : std::optional<bool>(false);
            if (c.control)
                tap(c.control(*rig.player));
            else
                rig.player->startAutoPlay();
            EXPECT_EQ(rig.delegate->heard, gateOpen ? c.open : Lines{}) << c.name << " gate open " << gateOpen;
            rig.player->removeFromSuperview();
        }
    }
    auto rig = make();
    // With the gate closed, mute and the tap on the video must still act.
    rig.delegate->gate = false;
    tap(rig.player->overlay()->muteButton);
    EXPECT_TRUE(rig.engine->muted());
    // Read before the tap on the video, which must flip it: (100, 45) misses the play button's
    // (130..190, 60..120) and every corner control.
    const bool shown = rig.player->shouldShowControlPanel();
    // On the video beside the controls (the play button sits at the centre).
    EXPECT_TRUE(tap(rig.player, platform::Point{100, 45}));
    EXPECT_NE(rig.player->shouldShowControlPanel(), shown);
    // Only the mute tap is recorded; the gate does not stop it.
    EXPECT_EQ(rig.delegate->heard, Lines{"tappedMute 0"});
}

TEST_F(MivoVideoPlayerTest, SyncUIShowsTheControlsFinishedPanelAndRemainingTimeByState) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        bool overlayHidden, panelHidden, labelHidden, playSelected;
    } cases[] = {
        {"loaded, paused", [](Rig&) {}, false, true, false, false},
        {"playing", [](Rig& r) { r.player->play(); }, true, true, false, true},
        {"playing, tapped", [](Rig& r) { r.player->play(); r.player->toggleControlPanel(); }, false, true, false, true},
        {"past the minimum", [](Rig& r) { r.player->play(); advanceSeconds(6); r.player->toggleControlPanel(); },
         false, true, true, true},
        {"finished, whatever the toggle says",
         [](Rig& r) { r.player->play(); advanceSeconds(30); r.engine->finish(); r.player->toggleControlPanel(); r.player->toggleControlPanel(); },
         true, false, true, false},
    };
    for (const auto& c : cases) {
        // Minimum 5 in a 30 s video: 6 s of play is past it, which hides the remaining-time label.
        auto rig = make(30, 5);
        c.arrange(rig);
        // Called directly after the arrangement so the checks read what syncUI makes of that
        // state.
        rig.player->syncUI();
        const auto& overlay = *rig.player->overlay();
        EXPECT_EQ(overlay.isHidden(), c.overlayHidden) << c.name;
        EXPECT_EQ(rig.player->finishedPanel()->isHidden(), c.panelHidden) << c.name;
        EXPECT_EQ(overlay.remainingTimeLabel->isHidden(), c.labelHidden) << c.name;
        EXPECT_EQ(overlay.playButton->isSelected(), c.playSelected) << c.name;
        rig.player->removeFromSuperview();
    }
}

// The player's controls take their images and titles from the kit's shipped
// resources: a name missing there leaves a button blank or titled with its key.
TEST_F(MivoVideoPlayerTest, EveryImageAndTitleOfItsControlsIsShipped) {
    auto player = MivoVideoPlayer::create(platform::Rect::make(0, 0, 320, 180));
    const auto& overlay = *player->overlay();
    using platform::ControlState;
    const struct {
        std::shared_ptr<platform::Button> button;
        ControlState state;
        const char* image;  // nullptr: the control has no image
        const char* title;  // nullptr: the control has no title
    } cases[] = {
        {overlay.playButton, ControlState::Normal, "play", nullptr},
        {overlay.playButton, ControlState::Selected, "pause", nullptr},
        {overlay.fullscreenButton, ControlState::Normal, "fullscreen", nullptr},
        {overlay.muteButton, ControlState::Normal, "volume_on", nullptr},
        {overlay.muteButton, ControlState::Selected, "volume_muted", nullptr},
        {overlay.learnMoreButton, ControlState::Normal, nullptr, "More"},
        {player->replayButton(), ControlState::Normal, "replay", "Watch again"},
        {player->learnMoreButton(), ControlState::Normal, "learn_more", "Learn more"},
    };
    for (const auto& c : cases) {
        // The failure message names the image, or the title when there is no image.
        const std::string name = c.image ? c.image : c.title;
        ASSERT_NE(c.button, nullptr) << name;
        auto image = c.button->image(c.state);
        if (c.image) {
            ASSERT_NE(image, nullptr) << name;
            // Matches the image by its resource name, and a positive width shows it loaded with
            // content.
            EXPECT_EQ(image->name, c.image);
            EXPECT_GT(image->size.width, 0) << name;
        }
        if (c.title) {
            // Titles are compared as the shipped text; for example, the overlay's learn-more key
            // resolves to More.
            EXPECT_EQ(c.button->title(c.state), std::optional<std::string>(c.title)) << name;
        }
    }
}

TEST_F(MivoVideoPlayerTest, PlayOnAFinishedVideoRewindsFirstAndLaterStartsAreResumes) {
    auto rig = make(4);
    rig.player->play();
    advanceSeconds(4);
    rig.engine->finish();
    rig.engine->calls.clear();
    // On a video played to its end, play first rewinds: the engine sees a seek to 0.0 and then
    // play.
    rig.player->play();
    EXPECT_EQ(rig.engine->calls, (Lines{"seek 0.0", "play"}));
    rig.player->pause();
    rig.player->play();
    // After a pause, play reports resumed; after reset, play counts as a new start.
    rig.player->reset();
    rig.player->play();
    EXPECT_EQ(rig.delegate->heard, (Lines{"willStart", "passed 4.0", "finished 4.0", "resumed", "paused 0.0", "resumed", "willStart"}));
}

TEST_F(MivoVideoPlayerTest, AutoplayPlaysOnlyWhenMoreThanHalfInTheWindow) {
    for (const double y : {400.0, 560.0}) {  // 180 high in 640: 100 % and 44 % inside
        auto rig = make(30, 0, nullptr, y);
        auto engine = std::make_shared<FakeMivoEngine>(30);
        rig.player->loadVideoWithMivoPlayer(engine, true);
        // Only the fully visible player starts its engine; the other stays paused with its control
        // panel shown.
        EXPECT_EQ(engine->isPlaying(), y == 400.0) << y;
        EXPECT_EQ(rig.player->shouldShowControlPanel(), y != 400.0) << y;
        rig.player->removeFromSuperview();
    }
}

TEST_F(MivoVideoPlayerTest, ALoadStartedEarlierNeverInstallsItsEngineAfterALaterOne) {
    // Media loads are served from this installed catalogue; the old URL gets an entry so that its
    // load completes.
    auto catalogue = testing::installMediaCatalogue();
    catalogue->entries["https://cdn.example/old.mp4"] = {};
    auto rig = make();
    rig.player->loadVideoAtUrl(*platform::URL::parse("https://cdn.example/old.mp4"), true, 0, false);
    auto current = std::make_shared<FakeMivoEngine>(30);
    rig.player->loadVideoWithMivoPlayer(current, false);  // the cell was reused meanwhile
    // Waits until the URL load finishes, then drains the run loop so that any late install would
    // already have happened.
    ASSERT_TRUE(testing::pumpUntil([&] { return catalogue->loaded.size() == 1; }));
    platform::RunLoop::main().runUntilIdle();
    // The later direct load wins over the earlier URL load that finished after it.
    EXPECT_EQ(rig.player->mivoPlayer(), current);

    rig.player->loadVideoAtVastTag("<VAST version=\"3.0\"><!-- first --></VAST>", false, 0, false);
    rig.player->loadVideoAtVastTag("<VAST version=\"3.0\"><!-- second --></VAST>", false, 0, false);
    // Of two VAST loads queued back to back, only the second one's engine remains, found by its
    // text.
    platform::RunLoop::main().runUntilIdle();
    auto vast = std::dynamic_pointer_cast<MivoImaPlayer>(rig.player->mivoPlayer());
    ASSERT_TRUE(vast);
    EXPECT_NE(vast->tag().find("second"), std::string::npos);
}

TEST_F(MivoVideoPlayerTest, AVastDocumentHandedOverByMoveBecomesTheEnginesTextUncopied) {
    auto rig = make();
    std::string document = testing::loadFixtureText("vast/inline_v2.xml");
    // The buffer address before the move; equal addresses afterwards show that the engine holds
    // the same string storage.
    const char* buffer = document.data();
    rig.player->loadVideoAtVastTag(std::move(document), false, 0, false);
    platform::RunLoop::main().runUntilIdle();
    auto vast = std::dynamic_pointer_cast<MivoImaPlayer>(rig.player->mivoPlayer());
    ASSERT_TRUE(vast);
    EXPECT_EQ(vast->tag().data(), buffer);
}

TEST_F(MivoVideoPlayerTest, TheUITimerRunsOnlyInAWindowOneAtATimeAndDoesNotKeepThePlayer) {
    auto rig = make();
    // Joining the window in make() started the timer, in the default run-loop mode.
    auto first = rig.player->remainingTimeTimer();
    ASSERT_TRUE(first && first->isValid());
    EXPECT_EQ(first->mode(), platform::TimerMode::Default);
    auto other = std::make_shared<platform::Window>(platform::Rect::make(0, 0, 320, 640));
    other->addSubview(rig.player);  // straight from one window into another
    // Leaving the first window stops its timer, and the new window gets a second one.
    EXPECT_FALSE(first->isValid());
    auto second = rig.player->remainingTimeTimer();
    ASSERT_TRUE(second && second->isValid());

    std::weak_ptr<MivoVideoPlayer> weak = rig.player;
    rig.player->removeFromSuperview();
    // Out of any window, no timer runs.
    EXPECT_FALSE(second->isValid());
    other->addSubview(rig.player);
    auto third = rig.player->remainingTimeTimer();
    other.reset();  // the window goes with the player in it
    // The window and the test both drop their references; the player is freed, so its timer did
    // not hold it, and the timer is stopped.
    rig.player.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(third->isValid());
}

}  // namespace
}  // namespace velotra
