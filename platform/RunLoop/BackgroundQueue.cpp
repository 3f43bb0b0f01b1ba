#include <velotra/platform/RunLoop/BackgroundQueue.h>

#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <exception>
#include <string>
#include <system_error>

namespace velotra::platform {

BackgroundQueue& BackgroundQueue::shared() {
    static BackgroundQueue* queue = new BackgroundQueue();  // lives for the process
    return *queue;
}

// The workers start with the first post: a queue that is never used starts no thread.
BackgroundQueue::BackgroundQueue(unsigned defaultWorkers) : wanted_(1 + (defaultWorkers == 0 ? 1 : defaultWorkers)) {}

BackgroundQueue::~BackgroundQueue() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
    }
    cv_.notify_all();
    for (auto& t : threads) t.join();
}

// Starts the workers that are missing, the high lane first, and stops at the
// first one the system refuses; the first refusal in a row leaves its line in
// `refusal` for the caller to log once the lock is released. Answers whether
// at least one worker runs.
bool BackgroundQueue::startWorkersLocked(std::string& refusal) {
    while (threads_.size() < wanted_) {
        const bool highLane = threads_.empty();
        try {
            if (threadsRefused_)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                        "refused");
            threads_.emplace_back([this, highLane] { work(highLane); });
        } catch (const std::exception& e) {
            if (!refusalLogged_) {
                refusalLogged_ = true;
                refusal = std::string("Background queue: cannot start a worker thread (") + e.what() +
                          "); trying again on the next post" +
                          (threads_.empty() ? ", work runs on the main run loop meanwhile" : "");
            }
            return !threads_.empty();
        }
    }
    refusalLogged_ = false;
    return true;
}

void BackgroundQueue::post(Task task, QueuePriority priority) {
    if (!task) return;
    std::string refusal;
    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        if (threads_.size() == wanted_ || startWorkersLocked(refusal)) {
            (priority == QueuePriority::High ? high_ : normal_).push_back(std::move(task));
            queued = true;
        }
    }
    if (!refusal.empty()) log::write(refusal);
    if (queued)
        cv_.notify_all();
    else
        RunLoop::main().post(std::move(task));  // no worker: nothing is lost, nothing runs inside post()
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
