// Small helpers shared by the demo's files.
#pragma once

#include <velotra/platform/RunLoop/RunLoop.h>

#include <chrono>
#include <functional>

namespace demo {

inline const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

// Drives the main run loop until `done` or `seconds` pass.
inline bool runUntil(const std::function<bool()>& done, double seconds) {
    return velotra::platform::RunLoop::main().runUntil(
        done, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)));
}

}  // namespace demo
