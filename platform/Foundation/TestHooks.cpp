/*
 * Keeps a process-wide list of reset functions, added under a mutex, and a flag that refuses
 * worker-thread creation; running the resets works on a copy, newest first, and then clears the
 * flag.
 */
#include "platform/Foundation/TestHooks.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace velotra::platform {
namespace {
std::mutex& hooksMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> h;
    return h;
}
std::atomic<bool> gThreadCreationRefused{false};
}  // namespace

void registerTestReset(std::function<void()> reset) {
    if (!reset) return;
    std::lock_guard lock(hooksMutex());
    hooks().push_back(std::move(reset));
}

void runTestResets() {
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard lock(hooksMutex());
        copy = hooks();
    }
    // Copying first lets a reset register another without deadlocking on the mutex.
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) (*it)();
    gThreadCreationRefused = false;
}

void setThreadCreationRefusedForTests(bool refused) {
    gThreadCreationRefused = refused;
}

bool threadCreationRefusedForTests() {
    return gThreadCreationRefused.load(std::memory_order_relaxed);
}

}  // namespace velotra::platform
