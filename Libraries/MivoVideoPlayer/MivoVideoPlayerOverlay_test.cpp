/*
 * Tests the base overlay on its own. The first test covers the remaining-seconds text and
 * visibility for ordinary, boundary, NaN and huge inputs. The second checks that each setDelegate
 * call adds its own targets while the overlay holds every delegate only weakly.
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayerOverlay.h>

#include <velotra/platform/UI/Button.h>
#include <velotra/testing/ScreenHarness.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velotra {
namespace {

TEST(MivoVideoPlayerOverlayTest, RemainingSecondsAreWholeSecondsAndHiddenWhenNoneAreLeft) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double playTime, minimum;
        bool hidden;
        const char* text;
    } cases[] = {
        {2.1, 10, false, "7"},          // 7.9 left
        {9.6, 10, false, "0"},          // 0.4 left
        {0, 0, false, "0"},
        {10.5, 10, true, nullptr},      // past the minimum
        {nan, 10, true, nullptr},       // no play time yet
        {0, nan, true, nullptr},
        {-1e300, 1e300, false, "2147483647"},  // clamped, not converted out of range
    };
    // Each case starts from the opposite visibility and a stale text, so a call that changed
    // nothing would fail.
    for (const auto& c : cases) {
        auto overlay = MivoVideoPlayerOverlay::create();
        overlay->remainingTimeLabel->setText("old");
        overlay->remainingTimeLabel->setHidden(!c.hidden);
        overlay->videoPlayTimeUpdated(c.playTime, c.minimum, 30);
        EXPECT_EQ(overlay->remainingTimeLabel->isHidden(), c.hidden) << c.playTime << " of " << c.minimum;
        if (c.text) {
            EXPECT_EQ(overlay->remainingTimeLabel->text(), c.text) << c.playTime << " of " << c.minimum;
        }
    }
}

// Counts all four kinds of tap together; which button was tapped is not told apart.
struct CountingDelegate : MivoVideoPlayerOverlayDelegate {
    int taps = 0;
    void MivoVideoPlayerOverlayDidTappedPlayButton(platform::Control&) override { ++taps; }
    void MivoVideoPlayerOverlayDidTappedMuteButton(platform::Control&) override { ++taps; }
    void MivoVideoPlayerOverlayDidTappedFullscreenButton(platform::Control&) override { ++taps; }
    void MivoVideoPlayerOverlayDidTappedLearnMoreButton(platform::Control&) override { ++taps; }
};

// The base overlay leaves its controls' places to whoever shows it; here a
// host's row of four 40-point buttons, learn more shown.
TEST(MivoVideoPlayerOverlayTest, EveryDelegateSetKeepsItsTargetsAndIsHeldWeakly) {
    testing::ScreenHarness screen;
    auto overlay = MivoVideoPlayerOverlay::create(platform::Rect::make(0, 100, 320, 180));
    EXPECT_TRUE(overlay->learnMoreButton->isHidden());
    const std::shared_ptr<platform::Button> buttons[] = {overlay->playButton, overlay->muteButton,
                                                         overlay->fullscreenButton, overlay->learnMoreButton};
    // Base controls have no frames, so the buttons are laid out 40 wide at x 0, 50, 100 and 150 to
    // give each one a place to be tapped.
    double x = 0;
    for (const auto& button : buttons) {
        button->setFrame(platform::Rect::make(x, 0, 40, 40));
        x += 50;
    }
    // Shown so that all four buttons take part in the taps.
    overlay->learnMoreButton->setHidden(false);
    screen.root->view()->addSubview(overlay);
    screen.settle();
    auto first = std::make_shared<CountingDelegate>();
    auto second = std::make_shared<CountingDelegate>();
    overlay->setDelegate(first);
    // Both delegates remain targets, so each of the four taps reaches both: 4 and 4.
    overlay->setDelegate(second);
    for (const auto& button : buttons) screen.tap(button);
    EXPECT_EQ(first->taps, 4);
    EXPECT_EQ(second->taps, 4);
    std::weak_ptr<CountingDelegate> weak = first;
    first.reset();
    // The targets hold only weak pointers, so dropping the test's last reference frees the first
    // delegate.
    EXPECT_TRUE(weak.expired());
    screen.tap(overlay->playButton);
    // Only the second delegate still counts: 4 + 1 = 5.
    EXPECT_EQ(second->taps, 5);
}

}  // namespace
}  // namespace velotra
