#include <velotra/platform/RunLoop/BackgroundQueue.h>

#include <velotra/platform/RunLoop/ReleaseOffMainThread.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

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

// Records on which thread each of its kind was destroyed.
struct ThreadOfDestructionProbe {
    struct Record {
        std::mutex mutex;
        std::vector<std::thread::id> threads;
    };
    explicit ThreadOfDestructionProbe(std::shared_ptr<Record> r) : record(std::move(r)) {}
    ~ThreadOfDestructionProbe() {
        std::lock_guard lock(record->mutex);
        record->threads.push_back(std::this_thread::get_id());
    }
    std::shared_ptr<Record> record;
};

// Released on the main thread: destroyed later on a worker, all of them, in
// as many batches as it took; released elsewhere: destroyed at once.
TEST(ReleaseOffMainThread, TheMainThreadsLastReleaseIsDestroyedOnTheBackgroundQueue) {
    auto record = std::make_shared<ThreadOfDestructionProbe::Record>();
    std::vector<std::shared_ptr<ThreadOfDestructionProbe>> page;
    for (int i = 0; i < 10000; ++i) page.push_back(makeReleasedOffMainThread<ThreadOfDestructionProbe>(record));
    std::weak_ptr<ThreadOfDestructionProbe> weak = page.front();
    page.clear();
    EXPECT_TRUE(weak.expired());  // owners see it gone at once
    BackgroundQueue::shared().drain();
    ASSERT_EQ(record->threads.size(), 10000u);
    const std::set<std::thread::id> threads(record->threads.begin(), record->threads.end());
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);

    auto elsewhere = makeReleasedOffMainThread<ThreadOfDestructionProbe>(record);
    std::thread::id worker;
    std::thread([&] {
        worker = std::this_thread::get_id();
        elsewhere.reset();
        EXPECT_EQ(record->threads.back(), worker);  // at once, on that thread
    }).join();
    EXPECT_EQ(record->threads.size(), 10001u);
}

}  // namespace
}  // namespace velotra::platform
