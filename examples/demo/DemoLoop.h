// Small helpers shared by the demo's files.
#pragma once

#include <velotra/platform/RunLoop/Clock.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <chrono>
#include <functional>

namespace demo {

inline const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

// Drives the main run loop until `done` or `seconds` pass.
inline bool runUntil(const std::function<bool()>& done, double seconds) {
    auto& loop = velotra::platform::RunLoop::main();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        loop.runFor(velotra::platform::seconds(0.05));
    }
    return true;
}

}  // namespace demo
