#pragma once

#include <velotra/platform/RunLoop/Clock.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velotra::testing {

/// Puts the process back to a fresh state: every shared instance's registered
/// reset, the main run loop, the platform services and the log sink.
/// The test main calls it before and after every test. It also empties the
/// data directory ($VELOTRA_DATA_DIR, inside tempDirectory()).
void resetProcess();

/// A temporary directory for this test program (also $VELOTRA_DATA_DIR).
std::filesystem::path tempDirectory();

/// Installs a ManualClock into the platform services and returns it.
std::shared_ptr<platform::ManualClock> installManualClock();

/// The system clock, counting the wall-time reads made on the thread that
/// made it (the main thread, in a test): work that reads the clock per item
/// (an encoded click URL reads it once) shows where it ran.
class MainThreadReadCounter : public platform::Clock {
public:
    WallTime now() const override {
        if (std::this_thread::get_id() == main_) ++mainReads_;
        return std::chrono::system_clock::now();
    }
    MonoTime monotonicNow() const override { return std::chrono::steady_clock::now(); }
    std::size_t mainReads() const { return mainReads_; }

private:
    const std::thread::id main_ = std::this_thread::get_id();
    mutable std::atomic<std::size_t> mainReads_{0};
};

/// Advances the installed manual clock by `d`, stopping at every due timer on
/// the way so that timers fire in order at their own virtual time, and pumps
/// the main queue.
void advanceClock(platform::Clock::Duration d);
inline void advanceSeconds(double s) { advanceClock(platform::seconds(s)); }

/// Pumps the main queue until `done()` is true or `realTimeout` passes
/// (real time: for work that other threads hand back, such as HTTP replies).
/// Returns done().
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds realTimeout = std::chrono::seconds(10));

/// Pumps the main queue for a short real time (lets stray completions arrive).
void pumpFor(std::chrono::milliseconds realTime);

/// Starts this test program again as a separate process running the tests
/// that `gtestFilter` selects, with `extraEnvironment` ("NAME=value") added to
/// this process's environment and, when `standardInput` is not -1, that
/// descriptor as its standard input. A fresh program rather than a bare fork:
/// a forked child of this threaded process could run only async-signal-safe
/// code. Returns the child's id, or -1.
int spawnTestProcess(const std::string& gtestFilter, const std::vector<std::string>& extraEnvironment,
                     int standardInput = -1);

/// Waits for a child that spawnTestProcess() started; true when it exited 0.
bool waitForTestProcess(int pid);

/// Waits for a child that spawnTestProcess() started; its exit code, or -1
/// when it did not exit normally.
int exitCodeOfTestProcess(int pid);

/// Captures the log lines written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    std::size_t count(const std::string& fragment) const;
    void clear();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace velotra::testing
