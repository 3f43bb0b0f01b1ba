/*
 * Tests the group against the main run loop: a notification never runs inside the group's own
 * calls, only on a later runUntilIdle(), and each block runs once.
 */
#include <velotra/platform/RunLoop/DispatchGroup.h>

#include <velotra/platform/RunLoop/RunLoop.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velotra::platform::DispatchGroup;
using velotra::platform::RunLoop;

TEST(DispatchGroupTest, NotifyWithNothingEnteredRunsOnALaterTurnOfTheMainQueue) {
    auto group = DispatchGroup::create();
    int calls = 0;
    group->notify([&] { ++calls; });
    EXPECT_EQ(calls, 0);  // never inside the call
    // The first drain runs the block. The second drain shows that the block was not queued again.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST(DispatchGroupTest, NotifyWaitsForTheLastLeaveAndThenRunsEveryBlockOnceInOrder) {
    auto group = DispatchGroup::create();
    std::vector<std::string> order;
    group->enter();
    group->enter();
    group->notify([&] { order.push_back("first"); });
    group->notify([&] { order.push_back("second"); });
    group->leave();
    RunLoop::main().runUntilIdle();
    // One enter is still outstanding after the first leave, so draining the queue runs nothing
    // yet.
    EXPECT_TRUE(order.empty());
    group->leave();
    EXPECT_TRUE(order.empty());  // queued, not run inside leave()
    RunLoop::main().runUntilIdle();
    // Blocks run in the order they were passed to notify().
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));

    // Entering again starts a new round; the old blocks do not run again.
    group->enter();
    group->notify([&] { order.push_back("third"); });
    group->leave();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(DispatchGroupTest, AnUnmatchedLeaveIsIgnoredAndTheCountNeverGoesBelowZero) {
    auto group = DispatchGroup::create();
    // A leave with nothing entered keeps the count at zero instead of wrapping it around.
    group->leave();
    EXPECT_EQ(group->outstanding(), 0u);
    group->enter();
    int calls = 0;
    group->notify([&] { ++calls; });
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 0);  // the stray leave did not balance this enter
    group->leave();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
}
