/*
 * Keeps one process-wide atomic counter starting at one: changed() increments it and generation()
 * reads it, so readers can notice changes.
 */
#include <velotra/platform/Services/FactsGeneration.h>

#include <atomic>

namespace velotra::platform::facts {
namespace {
std::atomic<std::uint64_t>& counter() {
    static std::atomic<std::uint64_t> value{1};
    return value;
}
}  // namespace

std::uint64_t generation() {
    return counter().load(std::memory_order_acquire);
}

void changed() {
    counter().fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace velotra::platform::facts
