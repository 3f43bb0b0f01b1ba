/*
 * Keeps the process-wide clock in a function-local shared_ptr slot guarded by one mutex. clock()
 * installs a SystemClock whenever the slot is empty, so after reset() the next read makes a new
 * one.
 */
#include "platform/Services.h"

#include <mutex>

namespace velotra::platform {
namespace {
std::mutex& servicesMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Clock>& clockSlot() {
    static std::shared_ptr<Clock> c;
    return c;
}
}  // namespace

std::shared_ptr<Clock> Services::clock() {
    std::lock_guard lock(servicesMutex());
    auto& slot = clockSlot();
    if (!slot) slot = std::make_shared<SystemClock>();
    return slot;
}

void Services::setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(servicesMutex());
    clockSlot() = std::move(clock);
}

void Services::reset() {
    std::lock_guard lock(servicesMutex());
    clockSlot().reset();
}

}  // namespace velotra::platform
