#include "platform/UI/ViewController.h"

#include "platform/RunLoop/RunLoop.h"

#include <gtest/gtest.h>

using namespace velotra::platform;

TEST(ViewControllerTest, PresentsOneAtATimeAndRecordsHistory) {
    auto root = std::make_shared<ViewController>();
    auto first = std::make_shared<ViewController>();
    auto second = std::make_shared<ViewController>();
    int completions = 0;

    root->present(first, true, [&] { ++completions; });
    EXPECT_EQ(completions, 0);  // never inside the call
    root->present(second, false, [&] { ++completions; });  // refused: already presenting
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_EQ(first->presentingViewController(), root);

    second->present(first, false);  // refused: first is already presented
    EXPECT_EQ(second->presentedViewController(), nullptr);

    first->dismiss(true, [&] { ++completions; });  // a presented controller asks its presenter
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(first->presentingViewController(), nullptr);

    root->present(second, false);
    ASSERT_EQ(root->presentationHistory().size(), 2u);
    EXPECT_EQ(root->presentationHistory()[0].viewController, first);
    EXPECT_TRUE(root->presentationHistory()[0].animated);
    EXPECT_EQ(root->presentationHistory()[1].viewController, second);
    EXPECT_FALSE(root->presentationHistory()[1].animated);
}
