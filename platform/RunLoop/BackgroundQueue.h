#pragma once

#include <VelotraPlatformExport.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velotra::platform {

enum class QueuePriority { Default, High };

/// A small thread pool: two workers for default-priority work and one lane
/// that serves high-priority work first. Tasks never run inside post().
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

    /// Blocks until every task queued so far has finished (tests).
    void drain();

private:
    void work(bool highLane);

    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idle_;
    std::deque<Task> high_;
    std::deque<Task> normal_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace velotra::platform
