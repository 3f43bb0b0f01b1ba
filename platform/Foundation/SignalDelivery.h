#pragma once

// What every reactive piece of Foundation shares (Signal, Subject, Stream,
// Property, Command): the delivery rules below, the guarded call that keeps
// them, and the error domain of an operator whose function threw.
//
// - Callbacks run synchronously on the thread that sends (settles, publishes);
//   a subscriber that comes after the outcome gets it at once, inside subscribe().
// - Empty callbacks are skipped. An exception thrown by a callback is caught
//   and logged; the other subscribers are still served.
// - Disposing a subscription stops further delivery to that subscriber. It
//   cancels no work: the producer goes on and other subscribers still hear it.
//   Dropping the Disposable does not dispose (use ScopedDisposable for that).

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Foundation/Log.h>

#include <exception>
#include <string>
#include <utility>

namespace velotra::platform {

/// Domain of the error a signal fails with when one of its operators' functions throws.
inline constexpr const char* kSignalErrorDomain = "VelotraSignalErrorDomain";

namespace detail {

template <class Fn, class... Args>
void invokeGuarded(const Fn& fn, Args&&... args) noexcept {
    if (!fn) return;
    try {
        fn(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        log::write(std::string("signal subscriber threw: ") + e.what());
    } catch (...) {
        log::write("signal subscriber threw");
    }
}

inline Error errorFromCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return Error(kSignalErrorDomain, 0, e.what());
    } catch (...) {
        return Error(kSignalErrorDomain, 0, "unknown exception");
    }
}

}  // namespace detail

}  // namespace velotra::platform
