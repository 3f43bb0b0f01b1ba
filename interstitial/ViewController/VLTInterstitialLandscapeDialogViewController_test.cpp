/*
 * Tests the landscape dialog on an 812 x 375 harness window with a fake device and no handler.
 * They check the texts, images and clickable views taken from the ad, the reward shown on the
 * call-to-action and its redraw once the same ad is participated, the layout without a reward, the
 * right margin as the device turns, and closing.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialLandscapeDialogViewController.h>

#include <velotra/native/Ad/VLTAdParticipatedNotification.h>
#include <velotra/native/UI/VLTDefaultAdViewHolder.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <vector>

using namespace velotra;
using namespace velotra::platform;
namespace vt = velotra::testing;

namespace {

// The reward is the only thing that varies between tests; the creative has a title, a description
// and the call-to-action "Order".
std::shared_ptr<VLTAd> makeAd(double reward) {
    Json d = {{"id", 7},
              {"landing_reward", reward},
              {"creative",
               {{"type", "NATIVE"}, {"title", "Fresh greens"}, {"description", "Delivered today"}, {"call_to_action", "Order"}}}};
    return std::make_shared<VLTAd>(d, "unit-1", Clock::WallTime{});
}

struct LandscapeDialogTest : ::testing::Test, vt::ScreenHarness {
    // An 812 x 375 window, a phone on its side.
    LandscapeDialogTest() : ScreenHarness(Rect::make(0, 0, 812, 375)) {}
    void SetUp() override { vt::installFakeDevice(); }

    std::shared_ptr<VLTInterstitialLandscapeDialogViewController> show(std::shared_ptr<VLTAd> ad,
                                                                      std::shared_ptr<VLTInterstitialConfig> config) {
        // No handler is given, so these tests check only what the screen shows.
        auto dialog = std::make_shared<VLTInterstitialLandscapeDialogViewController>(std::move(ad), std::move(config),
                                                                                     nullptr);
        present(dialog);
        return dialog;
    }
};

TEST_F(LandscapeDialogTest, ShowsTheAdWithItsTotalRewardAndRedrawsOnParticipation) {
    auto config = std::make_shared<VLTInterstitialConfig>();
    config->closeText = "Not now";  // the landscape dialog always shows the close image
    const Color disabled{0.2, 0.2, 0.2, 1};
    // Red when enabled, grey when disabled: before participation the button keeps the default
    // colour, and only after it does the grey side apply.
    config->ctaViewBackgroundColor = std::make_shared<VLTColorStateValue>(Color{1, 0, 0, 1}, disabled);
    auto ad = makeAd(7.9);
    auto dialog = show(ad, config);

    EXPECT_EQ(dialog->titleLabel->text(), "Fresh greens");
    ASSERT_TRUE(dialog->descriptionLabel->attributedText());
    EXPECT_EQ(dialog->descriptionLabel->attributedText()->string(), "Delivered today");
    // A reward of 7.9 is shown as "+7" before the call-to-action text, with the point icon.
    EXPECT_EQ(dialog->ctaButtonTextLabel->text(), "+7 Order");
    ASSERT_NE(dialog->rewardIcon->image(), nullptr);
    EXPECT_EQ(dialog->rewardIcon->image()->name, "point_ico");
    EXPECT_FALSE(dialog->rewardIcon->isHidden());
    // 12 from the button's leading edge and 14 = (44 - 16) / 2 from its top, 16 square.
    EXPECT_EQ(dialog->rewardIcon->frame(), Rect::make(12, 14, 16, 16));
    // The text follows the icon by 4: 12 + 16 + 4 = 32.
    EXPECT_EQ(dialog->ctaButtonTextLabel->frame().minX(), 12 + 16 + 4);
    EXPECT_EQ(dialog->ctaButtonView->backgroundColor(), VLTDefaultAdViewHolder::defaultCtaColor());
    EXPECT_EQ(dialog->closeButton->title(ControlState::Normal), std::nullopt);
    ASSERT_NE(dialog->closeButton->image(ControlState::Normal), nullptr);
    EXPECT_EQ(dialog->closeButton->image(ControlState::Normal)->name, "close");
    EXPECT_EQ(dialog->adView->ad(), ad);
    EXPECT_EQ(dialog->adView->mediaView(), dialog->mediaView);
    EXPECT_EQ(dialog->adView->clickableViews(),
              (std::vector<std::shared_ptr<View>>{dialog->ctaButtonView, dialog->titleLabel, dialog->descriptionLabel,
                                                  dialog->iconImageView, dialog->mediaView}));
    EXPECT_TRUE(dialog->shouldAutorotate());
    EXPECT_EQ(dialog->supportedInterfaceOrientations(), InterfaceOrientationMask::Landscape);

    // Another ad's participation changes nothing here.
    Json other = {{"id", 8}, {"landing_reward", 7.9}, {"creative", {{"type", "NATIVE"}, {"call_to_action", "Order"}}}};
    // Id 8 differs from the dialog's ad id 7, so the dialog's call-to-action must stay as it was.
    NotificationCenter::defaultCenter().post(kVLTAdParticipatedNotification,
                                             std::make_shared<VLTAd>(other, "unit-1", Clock::WallTime{}));
    settle();
    EXPECT_EQ(dialog->ctaButtonTextLabel->text(), "+7 Order");

    // The same ad (another copy, same id) is participated elsewhere in the
    // app: the notification reaches the dialog through its ad view.
    auto elsewhere = makeAd(7.9);
    // Another copy with id 7: the dialog's own ad becomes participated and the button shows plain
    // "Order", the participated icon and the configuration's grey.
    NotificationCenter::defaultCenter().post(kVLTAdParticipatedNotification, elsewhere);
    settle();
    EXPECT_TRUE(ad->isParticipated());
    EXPECT_EQ(dialog->ctaButtonTextLabel->text(), "Order");
    EXPECT_EQ(dialog->rewardIcon->image()->name, "participated_ico");
    EXPECT_EQ(dialog->ctaButtonView->backgroundColor(), disabled);
}

TEST_F(LandscapeDialogTest, ASmallRewardShowsTheCallToActionAlone) {
    // A reward of 0.4 shows no reward: the text alone, with no icon image.
    auto dialog = show(makeAd(0.4), nullptr);
    EXPECT_EQ(dialog->ctaButtonTextLabel->text(), "Order");
    EXPECT_EQ(dialog->rewardIcon->image(), nullptr);
    EXPECT_TRUE(dialog->rewardIcon->isHidden());
    EXPECT_EQ(dialog->rewardIcon->frame().size, (Size{0, 0}));
    // Only the label's own 4-point gap remains once the icon collapses.
    EXPECT_EQ(dialog->ctaButtonTextLabel->frame().minX(), 4) << "the icon takes no space";
    EXPECT_EQ(dialog->rewardIconLeading->constant(), 12) << "and no constant was touched";
}

TEST_F(LandscapeDialogTest, RotatingToLandscapeRightMakesRoomForTheRightSafeArea) {
    // 44-point safe areas on both sides of the window.
    window->setSafeAreaInsets(EdgeInsets{0, 44, 21, 44});
    auto dialog = show(makeAd(1), nullptr);
    struct Case {
        DeviceOrientation orientation;
        double margin;
    };
    // Right, then left, then right again, showing the margin both appears and goes away.
    for (auto c : {Case{DeviceOrientation::LandscapeRight, 24}, Case{DeviceOrientation::LandscapeLeft, 0},
                   Case{DeviceOrientation::LandscapeRight, 24}}) {
        vt::ApplicationTestAccess::setDeviceOrientation(*Application::shared(), c.orientation);
        // Called directly after the orientation is set; the passed size is the window's own.
        dialog->viewWillTransitionToSize(Size{812, 375}, nullptr);
        settle();
        EXPECT_EQ(dialog->rightMargin->constant(), c.margin) << static_cast<int>(c.orientation);
        // The ad view's right edge sits at 812 - 24 = 788 when turned right and at 812 when turned
        // left.
        EXPECT_EQ(dialog->adView->frame().maxX(), 812 - c.margin);
    }
}

TEST_F(LandscapeDialogTest, CloseButtonDismisses) {
    auto dialog = show(makeAd(1), nullptr);
    // The tap must land on the button; describe() prints the screen when it does not.
    ASSERT_TRUE(tap(dialog->closeButton)) << describe();
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
