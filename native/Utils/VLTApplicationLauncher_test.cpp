/*
 * Builds a key window whose root is a tab bar holding a plain controller and a navigation
 * controller. It then checks that topViewController follows the selected tab, the navigation
 * controller's visible controller and each presented controller in turn.
 */
#include <velotra/native/Utils/VLTApplicationLauncher.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/TabBarController.h>
#include <velotra/platform/UI/Window.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using namespace velotra::platform;

TEST(VLTApplicationLauncherTest, WalksTabsNavigationAndPresentedControllers) {
    // This runs before any window is made key, so the walk has nothing to start from.
    EXPECT_EQ(topViewController(), nullptr);  // no key window

    auto window = std::make_shared<Window>();
    auto tabs = std::make_shared<TabBarController>();
    auto first = std::make_shared<ViewController>();
    auto root = std::make_shared<ViewController>();
    auto nav = NavigationController::make(root);
    tabs->setViewControllers({first, nav});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // No index has been set yet, and the result is the first tab's plain controller.
    EXPECT_EQ(topViewController(), first);

    tabs->setSelectedIndex(1);
    // Index 1 is the navigation controller, and its visible controller is the root it was made
    // with.
    EXPECT_EQ(topViewController(), root);

    auto modal = std::make_shared<ViewController>();
    root->present(modal, false);
    // Presentation finishes on the main run loop, so the check waits until the loop is idle.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(topViewController(), modal);

    auto overModal = std::make_shared<ViewController>();
    modal->present(overModal, false);
    RunLoop::main().runUntilIdle();
    // Passing the shared application explicitly must give the same walk as the default null
    // argument.
    EXPECT_EQ(topViewController(Application::shared()), overModal);
}

}  // namespace
}  // namespace velotra
