/*
 * A process-wide switch for log lines: VLTLog writes only while it is on, VLTLogAlways ignores it,
 * and the query and setter read or change the same atomic flag.
 */
#include <velotra/core/Utils/VLTLog.h>

#include <velotra/platform/Foundation/Log.h>

#include <atomic>

namespace velotra {
namespace {
std::atomic<bool>& gate() {
    // Never deleted, so log calls made during static destruction still find a live flag.
    static auto* g = new std::atomic<bool>(false);  // lives for the process
    return *g;
}
}  // namespace

void VLTLog(std::string_view message) {
    if (gate().load(std::memory_order_relaxed)) platform::log::write(message);
}

void VLTLogAlways(std::string_view message) {
    platform::log::write(message);
}

bool VLTLoggingEnabled() {
    return gate().load(std::memory_order_relaxed);
}

void VLTSetLoggingEnabled(bool enabled) {
    gate().store(enabled);
}

}  // namespace velotra
