// Small helpers shared by the demo's files.
#pragma once

#include <velotra/platform/RunLoop/RunLoop.h>

#include <chrono>
#include <functional>
#include <string>

namespace demo {

inline const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

// Drives the main run loop until `done` or `seconds` pass.
inline bool runUntil(const std::function<bool()>& done, double seconds) {
    return velotra::platform::RunLoop::main().runUntil(
        done, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)));
}

// Why the road that runs now failed, for its verdict line: the first reason given.
inline std::string& roadFailure() {
    static std::string why;
    return why;
}

// `ok`; when it is false, `why` becomes the road's failure unless one was given before.
inline bool expect(bool ok, const char* why) {
    if (!ok && roadFailure().empty()) roadFailure() = why;
    return ok;
}

}  // namespace demo
