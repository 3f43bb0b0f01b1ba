#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velotra::testing {
class BackgroundQueueTestAccess;
}

namespace velotra::platform {

enum class QueuePriority { Default, High };

/// A small thread pool: two workers for default-priority work and one lane
/// that serves high-priority work first. Tasks never run inside post().
///
/// Nothing here throws when the system refuses a thread: the queue logs one
/// line, runs with the workers it has, and tries to start the missing ones on
/// the next post(). While it has no worker at all, posted work goes to the
/// main run loop instead (a later turn of the main thread), so none is lost.
class VELOTRAPLATFORM_EXPORT BackgroundQueue {
public:
    using Task = std::function<void()>;

    /// The process-wide queue, created on first use.
    static BackgroundQueue& shared();

    explicit BackgroundQueue(unsigned defaultWorkers = 2);
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    void post(Task task, QueuePriority priority = QueuePriority::Default);

    /// Blocks until every task queued on the workers so far has finished
    /// (tests). Work that went to the main run loop is not waited for.
    void drain();

private:
    friend class testing::BackgroundQueueTestAccess;
    void work(bool highLane);
    bool startWorkersLocked(std::string& refusal);

    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idle_;
    std::deque<Task> high_;
    std::deque<Task> normal_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    bool refusalLogged_ = false;
    std::size_t wanted_ = 0;            // the high lane and the default workers
    std::vector<std::thread> threads_;  // the first one is the high lane
    bool threadsRefused_ = false;       // as when the system refuses every thread
};

}  // namespace velotra::platform
