#include <velotra/platform/RunLoop/BackgroundQueue.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace velotra::platform {
namespace {

// Sets its flag when the last copy goes; slow to go, so that a drain that
// returns before the task's captures are destroyed is seen.
struct ReleaseProbe {
    std::atomic<bool>* released;
    ~ReleaseProbe() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released->store(true);
    }
};

TEST(BackgroundQueue, DrainReturnsOnlyAfterTheTasksCapturesAreDestroyed) {
    std::atomic<bool> released{false};
    BackgroundQueue queue(1);
    {
        auto probe = std::shared_ptr<ReleaseProbe>(new ReleaseProbe{&released});
        queue.post([probe] {}, QueuePriority::Default);
        queue.post([probe = std::move(probe)] {}, QueuePriority::High);
    }
    queue.drain();
    EXPECT_TRUE(released.load());
}

// A test's background work that posts to the main queue must not reach the
// next test: the process reset waits for it before it empties the queue.
TEST(BackgroundQueue, ProcessResetLeavesNoLateMainQueueWork) {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    BackgroundQueue::shared().post([ran] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        RunLoop::main().post([ran] { ran->store(true); });
    });
    testing::resetProcess();
    BackgroundQueue::shared().drain();
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(ran->load());
}

// A system that refuses threads: the work still runs, on the main run loop and
// never inside post(), one line says why, and once threads can be had again
// the next post starts the workers.
TEST(BackgroundQueue, RefusedThreadsSendTheWorkToTheMainRunLoopUntilAWorkerStarts) {
    testing::LogCapture log;
    BackgroundQueue queue(1);
    testing::BackgroundQueueTestAccess::refuseThreads(queue, true);
    int ranOnMain = 0;
    queue.post([&] { ranOnMain += RunLoop::isMainThread() ? 1 : 0; });
    queue.post([&] { ranOnMain += RunLoop::isMainThread() ? 1 : 0; }, QueuePriority::High);
    EXPECT_EQ(ranOnMain, 0);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ranOnMain, 2);
    EXPECT_EQ(log.count("cannot start a worker thread"), 1u);

    testing::BackgroundQueueTestAccess::refuseThreads(queue, false);
    std::atomic<bool> ranOnWorker{false};
    queue.post([&] { ranOnWorker = !RunLoop::isMainThread(); });
    queue.drain();
    EXPECT_TRUE(ranOnWorker.load());
    EXPECT_EQ(RunLoop::main().runUntilIdle(), 0u);
}

}  // namespace
}  // namespace velotra::platform
