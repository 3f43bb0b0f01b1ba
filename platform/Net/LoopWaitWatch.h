#pragma once

#include <velotra/platform/Net/HttpTransport.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace velotra::platform::http {

/// Notices a host that never runs the main loop: a transfer sent while the
/// loop does not start a single run for kLoopWaitWarning gets one line, once
/// per process. One thread, started with the first transfer, sleeps until a
/// transfer is noted and looks at the loop's run count when the time is up.
/// Kit-internal.
class LoopWaitWatch {
public:
    static LoopWaitWatch& shared();

    /// A transfer was sent (any thread); `turns` counts the loop's runs.
    void note(std::uint64_t (*turns)());

    void setAfter(std::chrono::milliseconds after);

private:
    std::uint64_t turns() const { return turns_ ? turns_() : 0; }
    void watch();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::atomic<bool> warned_{false};
    bool started_ = false;
    bool armed_ = false;
    std::uint64_t turnAtNote_ = 0;
    std::chrono::steady_clock::time_point notedAt_;
    std::chrono::milliseconds after_ = HttpTransport::kLoopWaitWarning;
    std::uint64_t (*turns_)() = nullptr;
};

}  // namespace velotra::platform::http
