/*
 * Tests VLTReachability against a fake device service. It checks the mapping from flags to status,
 * together with the flag line logged on every mapping. It checks that the status queries read the
 * current flags each time and that the factories return null when no handle is given. It also
 * checks that the notifier posts through the main run loop, and stops posting once stopped or
 * destroyed.
 */
#include <velotra/core/Utils/VLTReachability.h>

#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/testing/FakeDevice.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <vector>

using namespace velotra;
namespace flag = platform::ReachabilityFlag;

TEST(VLTReachabilityTest, StatusForFlagsAndTheAlwaysLoggedFlagLine) {
    struct Case {
        platform::ReachabilityFlags flags;
        VLTNetworkStatus status;
        const char* line;
    };
    // With every flag set the result is still WWAN, because IsWWAN is decided right after
    // Reachable and before any connection flag.
    const auto all = flag::IsWWAN | flag::Reachable | flag::TransientConnection | flag::ConnectionRequired |
                     flag::ConnectionOnTraffic | flag::InterventionRequired | flag::ConnectionOnDemand |
                     flag::IsLocalAddress | flag::IsDirect;
    // Each line lists W and R, a space, then t c C i D l d and a trailing space, in the order the
    // format string prints them.
    const Case cases[] = {
        {0, VLTNotReachable, "-- ------- "},
        {flag::IsWWAN, VLTNotReachable, "W- ------- "},
        {flag::Reachable, VLTReachableViaWiFi, "-R ------- "},
        {flag::Reachable | flag::IsWWAN | flag::ConnectionRequired, VLTReachableViaWWAN, "WR -c----- "},
        {flag::Reachable | flag::ConnectionRequired, VLTNotReachable, "-R -c----- "},
        {flag::Reachable | flag::ConnectionRequired | flag::ConnectionOnTraffic, VLTReachableViaWiFi, "-R -cC---- "},
        {flag::Reachable | flag::ConnectionRequired | flag::ConnectionOnDemand, VLTReachableViaWiFi, "-R -c--D-- "},
        {flag::Reachable | flag::ConnectionRequired | flag::ConnectionOnDemand | flag::InterventionRequired,
         VLTNotReachable, "-R -c-iD-- "},
        {all, VLTReachableViaWWAN, "WR tcCiDld "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh capture per case, so the single line asserted is the one this call produced.
        velotra::testing::LogCapture log;  // logged even with the gate closed
        EXPECT_EQ(VLTReachability::networkStatusForFlags(c.flags), c.status);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0],
                  std::string("[Velotra] Reachability Flag Status: ") + c.line + "networkStatusForFlags");
    }
}

TEST(VLTReachabilityTest, CurrentStatusAndConnectionRequiredReadTheFlagsNow) {
    // Factories called after this get handles from the fake service, whose flags the test then
    // sets directly.
    auto fake = velotra::testing::installFakeDevice();
    auto reachability = VLTReachability::reachabilityForInternetConnection();
    ASSERT_NE(reachability, nullptr);

    velotra::testing::ReachabilityTestAccess::setFlags(*fake.reachability, flag::Reachable | flag::IsWWAN);
    EXPECT_EQ(reachability->currentReachabilityStatus(), VLTReachableViaWWAN);
    EXPECT_FALSE(reachability->connectionRequired());
    // Here the two queries differ: ConnectionRequired without on-demand or on-traffic makes the
    // status not reachable while connectionRequired is true.
    velotra::testing::ReachabilityTestAccess::setFlags(*fake.reachability, flag::Reachable | flag::ConnectionRequired);
    EXPECT_EQ(reachability->currentReachabilityStatus(), VLTNotReachable);
    EXPECT_TRUE(reachability->connectionRequired());
    // No flags at all: status falls back to not reachable and connectionRequired to false.
    velotra::testing::ReachabilityTestAccess::setFlags(*fake.reachability, std::nullopt);  // unreadable
    EXPECT_EQ(reachability->currentReachabilityStatus(), VLTNotReachable);
    EXPECT_FALSE(reachability->connectionRequired());

    EXPECT_NE(VLTReachability::reachabilityWithHostName("example.org"), nullptr);
    // An empty host name gets no handle, so the factory returns null.
    EXPECT_EQ(VLTReachability::reachabilityWithHostName(""), nullptr);
    // With handles withheld, every factory goes through wrap and returns null; the
    // internet-connection one stands for them.
    velotra::testing::ReachabilityTestAccess::setHandlesAvailable(*fake.reachability, false);
    EXPECT_EQ(VLTReachability::reachabilityForInternetConnection(), nullptr);
}

TEST(VLTReachabilityTest, NotifierPostsChangesWithItselfAsObjectUntilStopped) {
    auto fake = velotra::testing::installFakeDevice();
    auto reachability = VLTReachability::reachabilityForInternetConnection();
    std::vector<std::shared_ptr<VLTReachability>> posted;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kVLTReachabilityChangedNotification,
        [&](const platform::Notification& n) { posted.push_back(n.objectAs<VLTReachability>()); });
    // The posted name is pinned here because observers outside the kit match on this text.
    EXPECT_STREQ(kVLTReachabilityChangedNotification, "kNetworkVLTReachabilityChangedNotification");

    ASSERT_TRUE(reachability->startNotifier());
    velotra::testing::ReachabilityTestAccess::setFlags(*fake.reachability, flag::Reachable | flag::IsWWAN);
    // The callback only posts; observers run when the main run loop drains.
    EXPECT_TRUE(posted.empty());  // delivered by the run loop, not inside the change
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(posted.size(), 1u);
    // The notification object is the very same shared instance, not a copy.
    EXPECT_EQ(posted[0], reachability);
    EXPECT_EQ(posted[0]->currentReachabilityStatus(), VLTReachableViaWWAN);

    // After stopping, a flag change queues nothing, so the count stays at one.
    reachability->stopNotifier();
    velotra::testing::ReachabilityTestAccess::setFlags(*fake.reachability, 0);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(posted.size(), 1u);

    // A destroyed object stops its notifier: a pending change reaches no one.
    ASSERT_TRUE(reachability->startNotifier());
    velotra::testing::ReachabilityTestAccess::setFlags(*fake.reachability, flag::Reachable);
    posted.clear();
    // Dropping the last owner runs the destructor, which unschedules the handle; even a callback
    // already queued would fail its weak lock.
    reachability.reset();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(posted.empty());
}
