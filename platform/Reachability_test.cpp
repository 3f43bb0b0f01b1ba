/*
 * Tests for Reachability: which targets get a handle, how set flags override the system until
 * useSystemFlags(), how changes reach scheduled handles only through the main run loop in Default
 * mode, and how polling on a manual clock finds changes and stops when the last handle goes.
 */
#include "platform/Reachability.h"

#include "platform/RunLoop.h"
#include "platform/Services.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>

using namespace velotra::platform;

namespace {

sockaddr_in zeroAddress() {
    // Everything but the family stays zero, which is enough for handleForAddress to accept it.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    return a;
}

// Flags that the test moves by hand, read the way the system's are (polled).
class MovableReachability : public Reachability {
public:
    // Replaces the service's source of flags, so the poll timer's checkForChanges() reads this
    // field, and setFlags() has no effect on this class.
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
    // A length of 8 is shorter than sockaddr_in, and AF_UNIX is neither IPv4 nor IPv6, so both are
    // refused.
    EXPECT_EQ(service->handleForAddress(reinterpret_cast<sockaddr*>(&v4), 8), nullptr);
    EXPECT_EQ(service->handleForAddress(reinterpret_cast<sockaddr*>(&local), sizeof local), nullptr);

    service->setHandlesAvailable(false);
    // Once handles are unavailable, even a name that got a handle above gets none.
    EXPECT_EQ(service->handleForHostName("example.org"), nullptr);
}

TEST(ReachabilityTest, SetFlagsAnswerUntilTheSystemIsReadAgain) {
    auto service = Services::reachability();
    auto handle = service->handleForHostName("example.org");
    service->setFlags(ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN);
    EXPECT_EQ(handle->flags(), ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN);
    service->setFlags(std::nullopt);
    // nullopt is kept as an override and is not replaced by the system's value.
    EXPECT_EQ(handle->flags(), std::nullopt);
    service->useSystemFlags();
    EXPECT_EQ(handle->flags(), Reachability::systemFlags());
}

TEST(ReachabilityTest, ChangesReachScheduledHandlesOnTheMainLoopInDefaultMode) {
    auto service = Services::reachability();
    service->setFlags(ReachabilityFlag::Reachable);
    auto handle = service->handleForHostName("example.org");
    std::vector<ReachabilityFlags> seen;
    handle->setCallback([&](ReachabilityFlags f) { seen.push_back(f); });

    // Nothing is scheduled, so checkForChanges returns early. Scheduling next takes 0 as the
    // baseline, so the loop run that follows delivers nothing.
    service->setFlags(0);  // not scheduled yet: nobody hears it
    ASSERT_TRUE(handle->scheduleOnMainRunLoop());
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(seen.empty());

    service->setFlags(ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN);
    // The second call finds last_ already equal and posts nothing more.
    service->setFlags(ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN);  // no change, no report
    EXPECT_TRUE(seen.empty());  // never inside the call
    RunLoop::main().setTracking(true);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(seen.empty());  // default mode waits while the loop tracks
    RunLoop::main().setTracking(false);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen, std::vector<ReachabilityFlags>{ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN});

    // The flags go from Reachable|IsWWAN to nullopt, so a delivery of 0 is posted, but deliver()
    // finds the handle unscheduled and drops it.
    service->setFlags(std::nullopt);  // unreadable reports as no flags
    handle->unschedule();             // ... but the handle stopped listening before the loop ran
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen.size(), 1u);
}

TEST(ReachabilityTest, SystemLikeChangesArePolledWhileAHandleIsScheduled) {
    velotra::testing::installManualClock();
    auto service = std::make_shared<MovableReachability>();
    Services::setReachability(service);
    auto v4 = zeroAddress();
    auto handle = service->handleForAddress(reinterpret_cast<sockaddr*>(&v4), sizeof v4);
    int calls = 0;
    ReachabilityFlags last = 0;
    handle->setCallback([&](ReachabilityFlags f) {
        ++calls;
        last = f;
    });
    // Scheduling takes Reachable as the baseline and starts the poll timer at pollInterval().
    ASSERT_TRUE(handle->scheduleOnMainRunLoop());

    service->flags = 0;
    velotra::testing::advanceClock(Reachability::pollInterval() / 2);
    EXPECT_EQ(calls, 0);
    // Together the two halves make one full interval: the poll sees 0 against the Reachable
    // baseline, and the manual clock also fires the zero-delay delivery, giving one call with 0.
    velotra::testing::advanceClock(Reachability::pollInterval() / 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last, 0u);
    // Three more polls see 0 again, equal to last_, so nothing new is reported.
    velotra::testing::advanceClock(Reachability::pollInterval() * 3);
    EXPECT_EQ(calls, 1);

    // The test holds the only strong pointer to the handle, so its destructor unschedules it, and
    // the empty scheduled list invalidates the poll timer.
    handle.reset();  // destroying the handle unschedules it and stops the polling
    EXPECT_EQ(RunLoop::main().timerCount(), 0u);
}
