/*
 * Drives the points dialog through the facade against a loopback server. One test has both replies
 * succeeding and one has a failing balance query.
 */
#include <velotra/core/Velotra.h>

#include <velotra/core/BridgePoint/VLTBridgePointViewController.h>
#include <velotra/core/BridgePoint/VLTRewardCollectionView.h>
#include <velotra/platform/UI/ActivityIndicatorView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/ScreenHarness.h>
#include <velotra/testing/ServiceEnvironment.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

class VelotraScreensTest : public ::testing::Test, public testing::ScreenHarness {
protected:
    // env_ is built from server_'s address. Members initialise in declaration order, so server_
    // must stay declared first.
    VelotraScreensTest() : env_(server_.baseUrl()) {}
    void SetUp() override {
        testing::installFakeDevice();
        // Each test starts with a fresh app-1 configuration: production, logging off.
        Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app-1"));
    }

    testing::LoopbackServer server_;
    testing::ServiceEnvironment env_;
};

TEST_F(VelotraScreensTest, PointDialogShowsTheServersBalanceAgainstItsGoal) {
    server_.on("GET", "/v1/balance").respondJson(200, {{"amount", 1234}});
    server_.on("GET", "/v1/app-config").respondJson(200, {{"min_redeem_amount", 1000}});
    auto config = std::make_shared<VLTBridgePointConfig>();
    config->descriptionText = "%d to go";
    // The description fills %d with the points still needed; with a balance of 1234 against a goal
    // of 1000 the expected text is "766 to go".
    Velotra::sharedInstance()->showCurrentPointDialog(root, config);
    settle();

    auto dialog = std::dynamic_pointer_cast<VLTBridgePointViewController>(root->presentedViewController());
    ASSERT_TRUE(dialog);
    // The dialog is presented over the full screen with a cross-dissolve.
    EXPECT_EQ(dialog->modalPresentationStyle(), platform::ModalPresentationStyle::OverFullScreen);
    EXPECT_EQ(dialog->modalTransitionStyle(), platform::ModalTransitionStyle::CrossDissolve);
    // The label and icon checks wait until the loading indicator has stopped.
    ASSERT_TRUE(testing::pumpUntil([&] { return !dialog->activityIndicator()->isAnimating(); }));
    EXPECT_EQ(dialog->descriptionLabel()->text(), "766 to go");
    EXPECT_EQ(dialog->rewardCollectionView()->rewardIcons().size(), 1000u);

    // Without a controller nothing is shown and nothing fails.
    Velotra::sharedInstance()->showCurrentPointDialog(nullptr);
}

TEST_F(VelotraScreensTest, PointDialogWithoutTheServerShowsTheFailureState) {
    server_.on("GET", "/v1/balance").respondJson(500, {{"error", "down"}});
    server_.on("GET", "/v1/app-config").respondJson(200, {{"min_redeem_amount", 1000}});
    Velotra::sharedInstance()->showCurrentPointDialog(root);
    settle();
    auto dialog = std::dynamic_pointer_cast<VLTBridgePointViewController>(root->presentedViewController());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(testing::pumpUntil([&] { return !dialog->activityIndicator()->isAnimating(); }));
    // After a failed balance query the dialog shows 10 icons and leaves the description as its
    // unfilled template.
    EXPECT_EQ(dialog->rewardCollectionView()->rewardIcons().size(), 10u);
    EXPECT_EQ(dialog->descriptionLabel()->text(), dialog->viewModel()->descriptionTemplate());
}

}  // namespace
}  // namespace velotra
