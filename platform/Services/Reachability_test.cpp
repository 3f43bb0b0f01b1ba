#include <velotra/platform/Services/Reachability.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace velotra::platform;

namespace {

sockaddr_in zeroAddress() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    return a;
}

// Flags that the test moves by hand, read the way the system's are (polled).
class MovableReachability : public Reachability {
public:
    std::optional<ReachabilityFlags> currentFlags() const override { return flags; }
    std::optional<ReachabilityFlags> flags = ReachabilityFlag::Reachable;
};

}  // namespace

TEST(ReachabilityTest, HandlesOnlyForUsableTargets) {
    auto service = Services::reachability();
    auto v4 = zeroAddress();
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    sockaddr_un local{};
    local.sun_family = AF_UNIX;

    EXPECT_NE(service->handleForAddress(reinterpret_cast<sockaddr*>(&v4), sizeof v4), nullptr);
    EXPECT_NE(service->handleForAddress(reinterpret_cast<sockaddr*>(&v6), sizeof v6), nullptr);
    EXPECT_NE(service->handleForHostName("example.org"), nullptr);
    EXPECT_EQ(service->handleForHostName(""), nullptr);
    EXPECT_EQ(service->handleForAddress(nullptr, 16), nullptr);
    EXPECT_EQ(service->handleForAddress(reinterpret_cast<sockaddr*>(&v4), 8), nullptr);
    EXPECT_EQ(service->handleForAddress(reinterpret_cast<sockaddr*>(&local), sizeof local), nullptr);

    velotra::testing::ReachabilityTestAccess::setHandlesAvailable(*service, false);
    EXPECT_EQ(service->handleForHostName("example.org"), nullptr);
}

TEST(ReachabilityTest, SetFlagsAnswerUntilTheSystemIsReadAgain) {
    auto service = Services::reachability();
    auto handle = service->handleForHostName("example.org");
    velotra::testing::ReachabilityTestAccess::setFlags(*service, ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN);
    EXPECT_EQ(handle->flags(), ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN);
    velotra::testing::ReachabilityTestAccess::setFlags(*service, std::nullopt);
    EXPECT_EQ(handle->flags(), std::nullopt);
    velotra::testing::ReachabilityTestAccess::useSystemFlags(*service);
    EXPECT_EQ(handle->flags(), Reachability::systemFlags());
}

TEST(ReachabilityTest, ChangesReachScheduledHandlesOnTheMainLoopInDefaultMode) {
    auto service = Services::reachability();
    velotra::testing::ReachabilityTestAccess::setFlags(*service, ReachabilityFlag::Reachable);
    auto handle = service->handleForHostName("example.org");
    std::vector<ReachabilityFlags> seen;
    handle->setCallback([&](ReachabilityFlags f) { seen.push_back(f); });

    velotra::testing::ReachabilityTestAccess::setFlags(*service, 0);  // not scheduled yet: nobody hears it
    ASSERT_TRUE(handle->scheduleOnMainRunLoop());
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(seen.empty());

    velotra::testing::ReachabilityTestAccess::setFlags(*service, ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN);
    velotra::testing::ReachabilityTestAccess::setFlags(*service, ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN);  // no change, no report
    EXPECT_TRUE(seen.empty());  // never inside the call
    RunLoop::main().setTracking(true);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(seen.empty());  // default mode waits while the loop tracks
    RunLoop::main().setTracking(false);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen, std::vector<ReachabilityFlags>{ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN});

    velotra::testing::ReachabilityTestAccess::setFlags(*service, std::nullopt);  // unreadable reports as no flags
    handle->unschedule();             // ... but the handle stopped listening before the loop ran
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen.size(), 1u);
}

TEST(ReachabilityTest, SystemLikeChangesArePolledWhileAHandleIsScheduled) {
    velotra::testing::installManualClock();
    auto service = std::make_shared<MovableReachability>();
    velotra::testing::ServicesTestAccess::setReachability(service);
    auto v4 = zeroAddress();
    auto handle = service->handleForAddress(reinterpret_cast<sockaddr*>(&v4), sizeof v4);
    int calls = 0;
    ReachabilityFlags last = 0;
    handle->setCallback([&](ReachabilityFlags f) {
        ++calls;
        last = f;
    });
    ASSERT_TRUE(handle->scheduleOnMainRunLoop());

    service->flags = 0;
    velotra::testing::advanceClock(Reachability::pollInterval() / 2);
    EXPECT_EQ(calls, 0);
    velotra::testing::advanceClock(Reachability::pollInterval() / 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last, 0u);
    velotra::testing::advanceClock(Reachability::pollInterval() * 3);
    EXPECT_EQ(calls, 1);

    handle.reset();  // destroying the handle unschedules it and stops the polling
    EXPECT_EQ(RunLoop::main().timerCount(), 0u);
}

constexpr const char* kNamespaceChildVariable = "VELOTRA_REACHABILITY_NAMESPACE_CHILD";

// In a network namespace of its own (a second process, so that the test
// process keeps its network), an interface that comes up, goes down and comes
// back is seen by the very next read each time, whatever was read before.
TEST(ReachabilityTest, SystemFlagsFollowInterfaceChangesAtOnce) {
    std::vector<std::string> environment(1, kNamespaceChildVariable);
    environment[0].append("=1");
    const int code = velotra::testing::exitCodeOfTestProcess(
        velotra::testing::spawnTestProcess("ReachabilityNamespaceProcess.FollowsInterfaceChanges", environment));
    if (code == 77) GTEST_SKIP() << "no network namespace or running tun link here";
    EXPECT_EQ(code, 0) << "failing step";
}

// The second process of the test above. Exit codes: 0 passed, 77 cannot set
// up (no namespace or tun device), else the failing step.
TEST(ReachabilityNamespaceProcess, FollowsInterfaceChanges) {
    if (!std::getenv(kNamespaceChildVariable)) GTEST_SKIP() << "runs as the second process of the namespace test";
    if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
    if (Reachability::systemFlags() != ReachabilityFlags{0}) ::_exit(1);  // only a loopback, down
    int tun = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (tun < 0) ::_exit(77);
    ifreq request{};
    std::strcpy(request.ifr_name, "wwvlt0");  // "ww": cellular
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    if (::ioctl(tun, TUNSETIFF, &request) != 0) ::_exit(77);
    int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq address{};
    std::strcpy(address.ifr_name, "wwvlt0");
    auto* in = reinterpret_cast<sockaddr_in*>(&address.ifr_addr);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(0x0A4D0001);  // 10.77.0.1
    if (control < 0 || ::ioctl(control, SIOCSIFADDR, &address) != 0) ::_exit(77);
    if (Reachability::systemFlags() != ReachabilityFlags{0}) ::_exit(2);  // has an address, still down
    auto setUp = [&](bool up) {
        ifreq flags{};
        std::strcpy(flags.ifr_name, "wwvlt0");
        if (::ioctl(control, SIOCGIFFLAGS, &flags) != 0) ::_exit(77);
        flags.ifr_flags = static_cast<short>(up ? (flags.ifr_flags | IFF_UP) : (flags.ifr_flags & ~IFF_UP));
        if (::ioctl(control, SIOCSIFFLAGS, &flags) != 0) ::_exit(77);
    };
    const ReachabilityFlags cellular = ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN;
    // The kernel marks a link running shortly after it comes up (not inside the call).
    auto becomesCellular = [&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Reachability::systemFlags() == cellular) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    setUp(true);
    if (!becomesCellular()) {
        // Only a failure when the kernel itself says the link is running;
        // some sandboxes never mark a tun link running.
        ifreq flags{};
        std::strcpy(flags.ifr_name, "wwvlt0");
        if (::ioctl(control, SIOCGIFFLAGS, &flags) != 0 || !(flags.ifr_flags & IFF_RUNNING)) ::_exit(77);
        ::_exit(3);
    }
    setUp(false);  // taking a link down is done when the call returns
    if (Reachability::systemFlags() != ReachabilityFlags{0}) ::_exit(4);
    setUp(true);
    if (!becomesCellular()) ::_exit(5);
    ::_exit(0);
}
