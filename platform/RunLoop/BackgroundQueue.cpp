#include "platform/RunLoop/BackgroundQueue.h"

#include "platform/Foundation/Log.h"

#include <exception>

namespace velotra::platform {

BackgroundQueue& BackgroundQueue::shared() {
    static BackgroundQueue* queue = new BackgroundQueue();  // lives for the process
    return *queue;
}

BackgroundQueue::BackgroundQueue(unsigned defaultWorkers) {
    if (defaultWorkers == 0) defaultWorkers = 1;
    threads_.emplace_back([this] { work(true); });
    for (unsigned i = 0; i < defaultWorkers; ++i) threads_.emplace_back([this] { work(false); });
}

BackgroundQueue::~BackgroundQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
}

void BackgroundQueue::post(Task task, QueuePriority priority) {
    if (!task) return;
    {
        std::lock_guard lock(mutex_);
        (priority == QueuePriority::High ? high_ : normal_).push_back(std::move(task));
    }
    cv_.notify_all();
}

void BackgroundQueue::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return high_.empty() && normal_.empty() && running_ == 0; });
}

void BackgroundQueue::work(bool highLane) {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] {
                return stopping_ || !high_.empty() || (!highLane && !normal_.empty()) ||
                       (highLane && !normal_.empty() && high_.empty());
            });
            if (stopping_ && high_.empty() && normal_.empty()) return;
            auto& from = !high_.empty() ? high_ : normal_;
            if (from.empty()) continue;
            task = std::move(from.front());
            from.pop_front();
            ++running_;
        }
        try {
            task();
        } catch (const std::exception& e) {
            log::write(std::string("Uncaught exception in a background task: ") + e.what());
        } catch (...) {
            log::write("Uncaught exception in a background task");
        }
        // The task's captures go before it counts as done, so that drain()
        // returns only when nothing of the task is left.
        task = nullptr;
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        idle_.notify_all();
    }
}

}  // namespace velotra::platform
