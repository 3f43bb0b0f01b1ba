/*
 * Gives each test a fresh process and the helpers tests lean on: one temporary directory per
 * process, pumps of the main run loop, child test processes and log capture. resetProcess first
 * drains the background queue, then resets the kit's shared instances, the platform facilities,
 * the services and the log sink, and last empties the data directory and points VELOTRA_DATA_DIR
 * at it. Every pump helper drives RunLoop::main(). A pid from spawnTestProcess is reaped by
 * exitCodeOfTestProcess or waitForTestProcess. LogCapture swaps in a log sink that appends to
 * state it shares with the sink's lambda.
 */
#include <velotra/testing/TestEnvironment.h>

#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/Network/VLTAuthTokenSource.h>
#include <velotra/core/Network/VLTRequestHooks.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/RunLoop/ThrottledLog.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/Media/MediaEngine.h>
#include <velotra/platform/Media/VastAdEngine.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/ImageLoader.h>
#include <velotra/platform/UI/StoreProductViewController.h>
#include <velotra/platform/UI/TextMeasurer.h>
#include <velotra/platform/Web/WebEngine.h>
#include <velotra/testing/TestAccess.h>

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velotra::testing {

/// Every throttled log line kind writes its next line again at once.
class ThrottledLogTestAccess {
public:
    static void forgetAll() { platform::ThrottledLog::forgetAll(); }
};

std::filesystem::path tempDirectory() {
    // A function-local static is built once per process, on the first call. If its initializer
    // throws, it stays unbuilt and the next call tries mkdtemp again.
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velotra-test-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so it needs the string's writable buffer,
        // and it creates the directory itself.
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

namespace {

// Every facility of the platform services back to its Linux default.
void resetServices() {
    platform::Application::setShared(nullptr);
    ServicesTestAccess::setTrackingAuthorization(nullptr);
    ServicesTestAccess::setAdvertisingIdentifiers(nullptr);
    ServicesTestAccess::setBundles(nullptr);
    ServicesTestAccess::setReachability(nullptr);
    ServicesTestAccess::setTelephony(nullptr);
    ServicesTestAccess::setDevice(nullptr);
    // Clearing the clock also removes any ManualClock that installManualClock put in.
    ServicesTestAccess::setClock(nullptr);
}

}  // namespace

// The whole list of shared state, in order: the kit's libraries from the top
// down, then the platform from its screens down to the run loop and the
// services, which everything above may still reach while it lets go.
void resetProcess() {
    // Work a test left on the background queue finishes first, so that
    // nothing it posts to the main queue reaches the next test.
    platform::BackgroundQueue::shared().drain();

    VLTInterstitialScreenFactoryTestAccess::setShared(nullptr);
    VLTNativeAdFullscreenHooksTestAccess::restoreBuiltIn();
    VLTNibRegistryTestAccess::reset();
    MivoImpressionTrackerTestAccess::reset();
    KestradBrowserTestAccess::reset();
    VLTAdPool::sharedInstance()->setPool({});
    VelotraInternalTestAccess::dropProvider();
    VelotraTestAccess::reset();
    VLTSetAuthTokenSource({});
    VLTSetAppIdSource({});
    VLTSetServiceOriginCheck({});
    VLTHttpClientTestAccess::reset();
    MivoResourceTestAccess::forgetTables();
    VLTSetLoggingEnabled(false);

    StoreProductViewControllerTestAccess::setLoadFailure(std::nullopt);
    WebEngineTestAccess::setDefaultFactory(nullptr);
    MediaEngineTestAccess::setDefaultFactory(nullptr);
    VastAdEngineTestAccess::setDefaultFactory(nullptr);
    ImageLoaderTestAccess::setShared(nullptr);
    TextMeasurerTestAccess::setShared(nullptr);
    KeyValueStoreTestAccess::forgetSharedStores();
    ThrottledLogTestAccess::forgetAll();
    NotificationCenterTestAccess::removeAll(platform::NotificationCenter::defaultCenter());
    RunLoopTestAccess::reset(platform::RunLoop::main());
    resetServices();
    // An empty sink here also cuts off a LogCapture that outlived its test. Its own destructor
    // later sets the empty sink again.
    platform::log::setSink({});

    // Every test starts with an empty data directory of its own.
    auto data = tempDirectory() / "data";
    std::error_code ec;
    // The error_code overload keeps a missing directory, as on the first reset, or a failed
    // removal from throwing. The directory is not recreated here; only the path is published.
    std::filesystem::remove_all(data, ec);
    ::setenv("VELOTRA_DATA_DIR", data.c_str(), 1);
}

std::shared_ptr<platform::ManualClock> installManualClock() {
    auto clock = std::make_shared<platform::ManualClock>();
    ServicesTestAccess::setClock(clock);
    return clock;
}

void advanceClock(platform::Clock::Duration d) {
    // The work is left entirely to the main run loop's runFor; nothing here touches the clock
    // object.
    platform::RunLoop::main().runFor(d);
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout) {
    return platform::RunLoop::main().runUntil(done, realTimeout);
}

void pumpFor(std::chrono::milliseconds realTime) {
    // The predicate is never true, so this always runs the whole real time, and the result is
    // dropped.
    pumpUntil([] { return false; }, realTime);
}

int spawnTestProcess(const std::string& gtestFilter, const std::vector<std::string>& extraEnvironment,
                     int standardInput) {
    std::vector<std::string> environment;
    // The extra entries go after the inherited ones. envp and argv point into these strings, so
    // they must outlive posix_spawn.
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The child re-runs this same binary through Linux's /proc link and gets only the filter
    // argument, none of this process's other arguments.
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + gtestFilter;
    char* argv[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // Any negative descriptor keeps the inherited standard input. The dup2 happens only in the
    // child.
    if (standardInput >= 0) ::posix_spawn_file_actions_adddup2(&actions, standardInput, STDIN_FILENO);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, so any nonzero result becomes
    // -1. The file actions are destroyed either way.
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int exitCodeOfTestProcess(int pid) {
    if (pid < 0) return -1;
    int status = 0;
    // Retries only on EINTR. Any other failure returns -1, including a second wait on a child
    // already reaped (ECHILD).
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child killed by a signal yields -1; a normal exit yields 0 through 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitForTestProcess(int pid) {
    return exitCodeOfTestProcess(pid) == 0;
}

// The capture and the sink lambda share this state through shared_ptr, so the lambda's copy keeps
// the lines alive even after the capture is gone. Every access takes the mutex.
struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    auto state = state_;
    // This replaces whatever sink was set, so only the newest capture records, and the first
    // capture's destructor clears the sink for both.
    platform::log::setSink([state](const std::string& line) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    platform::log::setSink({});
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    // Returns a copy taken under the lock, so later log lines do not change it.
    return state_->lines;
}

bool LogCapture::contains(const std::string& fragment) const {
    return count(fragment) > 0;
}

std::size_t LogCapture::count(const std::string& fragment) const {
    std::lock_guard lock(state_->mutex);
    std::size_t n = 0;
    for (const auto& l : state_->lines)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace velotra::testing
