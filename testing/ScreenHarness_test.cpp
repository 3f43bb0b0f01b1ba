#include <velotra/testing/ScreenHarness.h>

#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace velotra::testing {
namespace {

using namespace velotra::platform;

// A button half covered by a banner above it, and one outside the window.
struct CoveredButton : ::testing::Test, ScreenHarness {
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect::make(20, 100, 200, 40));
    std::shared_ptr<View> banner = std::make_shared<View>(Rect::make(0, 90, 375, 35));
    int taps = 0;

    CoveredButton() {
        banner->setAccessibilityIdentifier("banner");
        button->setTitle("Claim", ControlState::Normal);
        button->addTarget(nullptr, "claim", [this](Control&) { ++taps; }, ControlEvent::TouchUpInside);
        root->view()->addSubview(button);
        root->view()->addSubview(banner);
        settle();
    }
};

TEST_F(CoveredButton, AMissedTapFailsNamingTheViewThatWasHit) {
    EXPECT_NONFATAL_FAILURE(tap(button), "hit View frame=(0 90; 375 35) id=banner instead");
    EXPECT_EQ(taps, 0) << "a missed tap is not delivered";

    // Below the banner the button takes it.
    EXPECT_TRUE(tap(button, Point{100, 30}));
    EXPECT_EQ(taps, 1);

    banner->setHidden(true);
    EXPECT_TRUE(tap(button));
    EXPECT_EQ(taps, 2);

    button->setFrame(Rect::make(400, 100, 200, 40));  // beyond the window's right edge
    EXPECT_NONFATAL_FAILURE(tap(button), "hit nothing instead");
}

}  // namespace
}  // namespace velotra::testing
