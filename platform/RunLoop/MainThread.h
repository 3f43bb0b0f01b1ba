#pragma once

// The main-thread check of objects that only the main thread may touch.
//
// Such an object holds no lock: its contract says that every call comes on the
// thread that drives RunLoop::main(), and the check states it at the door of
// each operation. In debug builds (NDEBUG unset) and sanitizer builds a call
// from another thread ends the process with one line on stderr naming the
// operation, as a failed assertion would; in release builds the check is
// compiled out and costs nothing.

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/RunLoop/RunLoop.h>

#ifndef VELOTRA_MAIN_THREAD_CHECKS
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELOTRA_MAIN_THREAD_CHECKS 1
#else
#define VELOTRA_MAIN_THREAD_CHECKS 0
#endif
#endif

namespace velotra::platform {

/// Whether checkMainThread() is compiled in, in the code that includes this header.
inline constexpr bool kMainThreadChecks = VELOTRA_MAIN_THREAD_CHECKS != 0;

/// Writes "[Velotra] <where> called off the main thread" to stderr and aborts.
[[noreturn]] VELOTRAPLATFORM_EXPORT void mainThreadViolation(const char* where) noexcept;

/// With the checks compiled in, ends the process (mainThreadViolation) unless
/// called on the main thread; otherwise does nothing. `where` names the
/// operation, as "KestradBrowser::open".
inline void checkMainThread([[maybe_unused]] const char* where) noexcept {
    if constexpr (kMainThreadChecks) {
        if (!RunLoop::isMainThread()) mainThreadViolation(where);
    }
}

}  // namespace velotra::platform
