#include <velotra/platform/RunLoop/ReleaseOffMainThread.h>

#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace velotra::platform {
namespace {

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
