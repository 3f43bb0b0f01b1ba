/*
 * Checks the default overlay in two settings. On its own, constraints should place each control at
 * its built size in its corner. Inside a player, which installs it, taps on its buttons should
 * reach the engine and the player's delegate.
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayerDefaultOverlay.h>

#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayer.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/VideoPlayerTestSupport.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using platform::Point;

TEST(MivoVideoPlayerDefaultOverlayTest, ControlsKeepTheirSizesAndSitInTheirCorners) {
    auto overlay = MivoVideoPlayerDefaultOverlay::create(platform::Rect::make(0, 0, 320, 180));
    // Constraints only become frames on layout; without this each control would keep its built
    // frame at the origin.
    overlay->layoutIfNeeded();
    struct Case {
        const char* name;
        std::shared_ptr<platform::View> view;
        platform::Rect frame;
    };
    // The expected frames follow from 320 x 180 and a padding of 10, for example the
    // remaining-time badge at x 320 - 10 - 24 = 286.
    const Case cases[] = {
        {"play in the middle", overlay->playButton, platform::Rect::make(130, 60, 60, 60)},
        {"remaining time top right", overlay->remainingTimeLabel, platform::Rect::make(286, 10, 24, 24)},
        {"fullscreen bottom right", overlay->fullscreenButton, platform::Rect::make(280, 140, 30, 30)},
        {"mute bottom left", overlay->muteButton, platform::Rect::make(10, 140, 30, 30)},
        {"learn more bottom right", overlay->learnMoreButton, platform::Rect::make(220, 130, 90, 40)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.view->frame(), c.frame) << c.name;
    EXPECT_TRUE(overlay->learnMoreButton->isHidden());
    EXPECT_FALSE(overlay->fullscreenButton->isHidden());
    EXPECT_EQ(overlay->remainingTimeLabel->layer()->cornerRadius, 12);
    // The default overlay builds no replay button, so the field stays null.
    EXPECT_EQ(overlay->replayButton, nullptr);
}

struct DefaultOverlayInPlayerTest : ::testing::Test, testing::ScreenHarness {};

TEST_F(DefaultOverlayInPlayerTest, APlayerShowsItAndItsTapsReachThePlayer) {
    auto player = MivoVideoPlayer::create(platform::Rect::make(0, 100, 375, 200));
    auto delegate = std::make_shared<testing::RecordingPlayerDelegate>();
    player->setDelegate(delegate);
    root->view()->addSubview(player);
    auto engine = std::make_shared<testing::FakeMivoEngine>(30);
    // Loaded without autoplay, so the first tap on play is what starts the engine.
    player->loadVideoWithMivoPlayer(engine, false);
    settle();
    auto overlay = std::dynamic_pointer_cast<MivoVideoPlayerDefaultOverlay>(player->overlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->backgroundColor(), (platform::Color{0, 0, 0, 0.5}));

    tap(overlay->playButton);
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_TRUE(overlay->playButton->isSelected());
    player->toggleControlPanel();  // playing hides the controls; a tap on the player shows them
    settle();
    tap(overlay->fullscreenButton);
    tap(overlay->muteButton);
    // The delegate records events in order: the start, the play tap, then fullscreen and mute.
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"willStart", "tappedPlay 0", "fullscreen", "tappedMute 0"}));
}

}  // namespace
}  // namespace velotra
