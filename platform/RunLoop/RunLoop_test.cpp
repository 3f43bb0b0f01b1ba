#include <velotra/platform/RunLoop/RunLoop.h>

#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/LoopbackServer.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velotra::platform;
using velotra::testing::advanceSeconds;

TEST(RunLoopTest, PostedTasksRunInOrderAndNeverInsidePost) {
    auto& loop = RunLoop::main();
    std::string order;
    loop.post([&] {
        order += "a";
        loop.post([&] { order += "c"; });
    });
    loop.post([&] { order += "b"; });
    EXPECT_EQ(order, "");
    loop.runUntilIdle();
    EXPECT_EQ(order, "abc");
}

TEST(RunLoopTest, TimersFireInDueOrderOnVirtualTime) {
    velotra::testing::installManualClock();
    auto& loop = RunLoop::main();
    std::string order;
    int ticks = 0;
    auto repeating = loop.scheduleTimer(seconds(0.25), true, TimerMode::Default, [&] { ++ticks; });
    loop.postAfter(seconds(0.6), [&] { order += "late"; });
    auto cancelled = loop.postAfter(seconds(0.1), [&] { order += "never"; });
    cancelled->invalidate();

    advanceSeconds(0.5);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(order, "");
    advanceSeconds(0.1);
    EXPECT_EQ(order, "late");
    EXPECT_EQ(ticks, 2);
    repeating->invalidate();
    advanceSeconds(1);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(loop.timerCount(), 0u);
}

// The kit's time and the timers' due times come from one clock: the one the
// services hand the loop (a manual clock moved by anyone counts for timers).
TEST(RunLoopTest, TheLoopReadsTheClockTheServicesHandIt) {
    auto manual = velotra::testing::installManualClock();
    auto& loop = RunLoop::main();
    EXPECT_EQ(loop.clock(), manual);
    EXPECT_EQ(Services::clock(), manual);
    bool fired = false;
    loop.postAfter(seconds(1), [&] { fired = true; });
    manual->advance(seconds(1));
    loop.runUntilIdle();
    EXPECT_TRUE(fired);

    velotra::testing::ServicesTestAccess::setClock(nullptr);
    EXPECT_FALSE(loop.clock()->isManual());
    EXPECT_EQ(Services::clock(), loop.clock());
}

TEST(RunLoopTest, DefaultModeTimersWaitWhileTracking) {
    velotra::testing::installManualClock();
    auto& loop = RunLoop::main();
    int defaultFired = 0, commonFired = 0;
    loop.scheduleTimer(seconds(0.1), false, TimerMode::Default, [&] { ++defaultFired; });
    loop.scheduleTimer(seconds(0.1), false, TimerMode::Common, [&] { ++commonFired; });
    loop.setTracking(true);
    advanceSeconds(1);
    EXPECT_EQ(defaultFired, 0);
    EXPECT_EQ(commonFired, 1);
    loop.setTracking(false);
    loop.runUntilIdle();
    EXPECT_EQ(defaultFired, 1);
}

TEST(RunLoopTest, WorkFromOtherThreadsRunsOnTheDrivingThread) {
    auto& loop = RunLoop::main();
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> done{false};
    BackgroundQueue::shared().post([&] {
        EXPECT_FALSE(RunLoop::isMainThread());
        loop.post([&] {
            ranOnMain = RunLoop::isMainThread();
            done = true;
        });
    }, QueuePriority::High);
    EXPECT_TRUE(velotra::testing::pumpUntil([&] { return done.load(); }));
    EXPECT_TRUE(ranOnMain.load());
}

TEST(RunLoopTest, ThrowingTaskIsContainedAndLogged) {
    velotra::testing::LogCapture logs;
    auto& loop = RunLoop::main();
    bool after = false;
    loop.post([] { throw std::runtime_error("boom"); });
    loop.post([&] { after = true; });
    loop.runUntilIdle();
    EXPECT_TRUE(after);
    EXPECT_TRUE(logs.contains("boom"));
}

namespace {

// Whether `fd` is readable, waiting at most `bound` for it.
bool readable(int fd, std::chrono::milliseconds bound = std::chrono::milliseconds(0)) {
    pollfd watch{fd, POLLIN, 0};
    return ::poll(&watch, 1, static_cast<int>(bound.count())) == 1;
}

}  // namespace

TEST(RunLoopTest, WakeUpDescriptorSignalsPostsAndDueTimersOnceAndStaysQuietWhenIdle) {
    auto& loop = RunLoop::main();
    const int fd = loop.wakeUpFileDescriptor();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(loop.wakeUpFileDescriptor(), fd);

    // Idle, with a timer far ahead: nothing to do, nothing to say.
    auto later = loop.scheduleTimer(std::chrono::hours(1), true, TimerMode::Common, [] {});
    loop.runUntilIdle();
    EXPECT_FALSE(readable(fd));

    // Posts from another thread wake the host; one run clears the signal.
    std::thread([&] {
        loop.post([] {});
        loop.post([] {});
    }).join();
    EXPECT_TRUE(readable(fd));
    EXPECT_EQ(loop.runUntilIdle(), 2u);
    EXPECT_FALSE(readable(fd));

    // A timer wakes the host when it comes due, not before.
    std::atomic<int> fired{0};
    loop.postAfter(std::chrono::milliseconds(200), [&] { ++fired; });
    EXPECT_FALSE(readable(fd));
    ASSERT_TRUE(readable(fd, std::chrono::seconds(10)));
    EXPECT_EQ(loop.runUntilIdle(), 1u);
    EXPECT_EQ(fired.load(), 1);
    EXPECT_FALSE(readable(fd));
    later->invalidate();
}

// Work already due when it is scheduled between runs (a transfer a host sends
// from its own loop asks to start at once) wakes the host through the event
// counter; the timer stays armed for what comes later, so it needs no call
// to arm it for now and none to re-arm it once that fired. Each time, the
// run quiets the descriptor again.
TEST(RunLoopTest, WorkAlreadyDueWakesTheHostWithoutMovingItsTimer) {
    auto& loop = RunLoop::main();
    const int fd = loop.wakeUpFileDescriptor();
    ASSERT_GE(fd, 0);
    auto later = loop.scheduleTimer(std::chrono::hours(1), true, TimerMode::Common, [] {});
    loop.runUntilIdle();
    const int timer = velotra::testing::RunLoopTestAccess::wakeUpTimerDescriptor(loop);
    auto secondsLeft = [timer] {
        itimerspec armed{};
        ::timerfd_gettime(timer, &armed);
        return armed.it_value.tv_sec;
    };
    ASSERT_GT(secondsLeft(), 3000);

    int ran = 0;
    const std::function<void()> dueNow[] = {
        [&] { loop.setRealTimeDeadline(std::chrono::steady_clock::now(), [&] { ++ran; }); },
        [&] { loop.postAfter(Clock::Duration::zero(), [&] { ++ran; }); },
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& schedule : dueNow) {
            const int before = ran;
            schedule();
            EXPECT_TRUE(readable(fd));
            EXPECT_GT(secondsLeft(), 3000);
            loop.runUntilIdle();
            EXPECT_EQ(ran, before + 1);
            EXPECT_FALSE(readable(fd));
            EXPECT_GT(secondsLeft(), 3000);
        }
    }
    later->invalidate();
}

TEST(RunLoopTest, WatchedDescriptorsAreServedFromTheLoopAndEndItsWait) {
    auto& loop = RunLoop::main();
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
    std::vector<std::uint32_t> seen;
    ASSERT_TRUE(loop.watchDescriptor(pipeFds[0], RunLoop::kReadable, [&](std::uint32_t ready) {
        seen.push_back(ready);
        char c;
        while (::read(pipeFds[0], &c, 1) == 1) {
        }
    }));
    const int host = loop.wakeUpFileDescriptor();
    loop.runUntilIdle();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(readable(host));

    // Data from another thread ends the loop's wait and wakes a host's loop;
    // the handler runs from the loop, not inside the wait.
    std::thread([&] { EXPECT_EQ(::write(pipeFds[1], "x", 1), 1); }).join();
    EXPECT_TRUE(readable(host));
    EXPECT_TRUE(loop.waitForWork(std::chrono::seconds(10)));
    EXPECT_TRUE(seen.empty());
    loop.runUntilIdle();
    EXPECT_EQ(seen, std::vector<std::uint32_t>{RunLoop::kReadable});
    EXPECT_FALSE(readable(host));

    // A post from another thread also ends a wait on descriptors.
    std::thread poster([&] { loop.post([] {}); });
    EXPECT_TRUE(loop.waitForWork(std::chrono::seconds(10)));
    poster.join();
    loop.runUntilIdle();

    // Unwatched, the descriptor is left alone.
    loop.unwatchDescriptor(pipeFds[0]);
    EXPECT_EQ(::write(pipeFds[1], "y", 1), 1);
    loop.runUntilIdle();
    EXPECT_EQ(seen.size(), 1u);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(RunLoopTest, TheRealTimeDeadlineFollowsWallTimeWhateverTheClock) {
    velotra::testing::installManualClock();
    auto& loop = RunLoop::main();
    int ran = 0;
    loop.setRealTimeDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(20), [&] { ++ran; });
    loop.runUntilIdle();
    EXPECT_EQ(ran, 0);
    // The manual clock stands still; the deadline comes all the same, once.
    EXPECT_TRUE(loop.runUntil([&] { return ran == 1; }, std::chrono::seconds(10)));
    loop.runUntilIdle();
    EXPECT_EQ(ran, 1);

    // Cleared before it is due, it never runs.
    loop.setRealTimeDeadline(std::chrono::steady_clock::now(), [&] { ++ran; });
    loop.setRealTimeDeadline(std::nullopt, nullptr);
    loop.runUntilIdle();
    EXPECT_EQ(ran, 1);
}

// A host returns from main with status 0 after it has made requests, however
// it drove the main loop. Each road runs as its own process (the host program
// velotra-exit-host beside the test programs), as the end of a process is what
// is tested.
extern char** environ;

namespace {

struct Ended {
    int status = -1;
    std::string output;
};

std::string hostProgram() {
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + "velotra-exit-host";
}

// Runs the host to its end and collects what it printed.
Ended runHost(const std::string& road, const std::string& url) {
    Ended ended;
    int out[2];
    if (::pipe(out) != 0) return ended;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = hostProgram();
    std::string a0 = program, a1 = road, a2 = url;
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
            ended.output.append(buffer, static_cast<std::size_t>(got));
        ::waitpid(pid, &ended.status, 0);
    }
    ::close(out[0]);
    return ended;
}

}  // namespace

TEST(RunLoopTest, AHostReturnsFromMainWithStatusZeroOnEveryRoad) {
    velotra::testing::LoopbackServer server;
    server.on("GET", "/hello").respond(200, "hi", "text/plain");
    for (const char* road : {"run", "runUntil", "wakeUpBefore", "wakeUpAfter"}) {
        SCOPED_TRACE(road);
        const Ended ended = runHost(road, server.url("/hello"));
        ASSERT_TRUE(WIFEXITED(ended.status)) << "ended by signal " << (WIFSIGNALED(ended.status) ? WTERMSIG(ended.status) : 0)
                                             << "; printed: " << ended.output;
        EXPECT_EQ(WEXITSTATUS(ended.status), 0) << ended.output;
        // Buffered output reaches the pipe only when the process ends well.
        EXPECT_NE(ended.output.find("reply 200 hi"), std::string::npos) << ended.output;
        EXPECT_NE(ended.output.find("returning from main"), std::string::npos) << ended.output;
    }
}
