/*
 * Tests delivery order, sender filters, token lifetime, changes made during a post, exception
 * handling, a removal racing a call on another thread, concurrent use and the test reset of the
 * default centre. Ad derives from two polymorphic bases, so its Base pointer differs from its Ad
 * pointer, as the identity count in SenderFilters shows. That separates matching by owner from
 * matching by address.
 */
#include <velotra/platform/RunLoop/NotificationCenter.h>

#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace velotra::platform;

namespace {

struct Base {
    virtual ~Base() = default;
    int tag = 0;
};
struct Other {
    virtual ~Other() = default;
};
struct Ad : Other, Base {};

}  // namespace

TEST(NotificationCenterTest, DeliversToObserversOfTheNameInOrder) {
    NotificationCenter center;
    auto ad = std::make_shared<Ad>();
    std::vector<std::string> heard;
    auto first = center.addObserver("Participated", [&](const Notification& n) {
        auto got = n.objectAs<Ad>();
        ASSERT_EQ(got, ad);
        EXPECT_EQ(n.objectAs<Base>(), nullptr);  // posted as Ad, asked as Base
        const int* points = n.info<int>("points");
        heard.push_back("first " + std::to_string(points ? *points : -1));
    });
    auto second = center.addObserver("Participated", [&](const Notification&) { heard.push_back("second"); });
    auto unrelated = center.addObserver("Other", [&](const Notification&) { heard.push_back("unrelated"); });
    // The user info holds an int under "points", so info<int> finds 5. The "Other" observer hears
    // nothing.
    center.post("Participated", ad, {{"points", 5}});
    EXPECT_EQ(heard, (std::vector<std::string>{"first 5", "second"}));
}

TEST(NotificationCenterTest, SenderFilters) {
    NotificationCenter center;
    auto ad = std::make_shared<Ad>();
    auto otherAd = std::make_shared<Ad>();
    int byShared = 0, byIdentity = 0, any = 0, byExpired = 0;
    auto t1 = center.addObserver("N", ad, [&](const Notification&) { ++byShared; });
    auto t2 = center.addObserver("N", static_cast<const void*>(ad.get()), [&](const Notification&) { ++byIdentity; });
    // nullptr selects the address overload, where a null sender means any sender.
    auto t3 = center.addObserver("N", nullptr, [&](const Notification&) { ++any; });
    ObserverToken t4;
    {
        auto gone = std::make_shared<Ad>();
        // gone dies at the end of this block, leaving t4 with an expired sender.
        t4 = center.addObserver("N", gone, [&](const Notification&) { ++byExpired; });
    }
    center.post("N", ad);
    // The same object through another base: matched by ownership, not by address.
    center.post("N", std::shared_ptr<Base>(ad));
    center.post("N", otherAd);
    center.post("N");
    // There are four posts. The ad pointer and its Base view both match t1 by owner, giving 2.
    // Only the first post matches t2 by address, giving 1. t3 takes all four, and t4's expired
    // sender matches none.
    EXPECT_EQ(byShared, 2);
    EXPECT_EQ(byIdentity, 1);
    EXPECT_EQ(any, 4);
    EXPECT_EQ(byExpired, 0);
}

TEST(NotificationCenterTest, TokensRemoveTheirObserver) {
    NotificationCenter center;
    int calls = 0;
    auto kept = center.addObserver("N", [&](const Notification&) { ++calls; });
    {
        // dropped holds the last handle, so leaving the scope removes its registration.
        auto dropped = center.addObserver("N", [&](const Notification&) { calls += 100; });
        EXPECT_EQ(center.observerCount("N"), 2u);
    }
    auto removed = center.addObserver("N", [&](const Notification&) { calls += 1000; });
    center.removeObserver(removed);
    removed->remove();  // again: nothing happens
    center.post("N");
    // Only kept ran, giving 1 rather than 101 or 1001.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("N"), 1u);
    EXPECT_EQ(center.addObserver("N", NotificationCenter::Callback()), nullptr);
}

TEST(NotificationCenterTest, ChangesDuringAPostFollowTheSnapshot) {
    NotificationCenter center;
    std::vector<std::string> heard;
    ObserverToken later, added, self;
    self = center.addObserver("N", [&](const Notification&) {
        heard.push_back("self");
        // deactivate on this thread finds only its own call in progress, so it does not block.
        self->remove();  // removing oneself inside the callback returns at once
        later->remove();
        if (!added) added = center.addObserver("N", [&](const Notification&) { heard.push_back("added"); });
    });
    later = center.addObserver("N", [&](const Notification&) { heard.push_back("later"); });
    center.post("N");
    // later was in the snapshot but was removed before its turn, and added came after the
    // snapshot, so only self is heard.
    EXPECT_EQ(heard, (std::vector<std::string>{"self"}));
    center.post("N");
    // On the second post self and later are gone, and added is called.
    EXPECT_EQ(heard, (std::vector<std::string>{"self", "added"}));
}

TEST(NotificationCenterTest, ThrowingObserverIsLoggedAndOthersStillCalled) {
    velotra::testing::LogCapture log;
    NotificationCenter center;
    bool reached = false;
    auto bad = center.addObserver("N", [](const Notification&) { throw std::runtime_error("observer fault"); });
    auto good = center.addObserver("N", [&](const Notification&) { reached = true; });
    // The first observer throws, and the exception is caught and logged inside deliver. The post
    // returns normally and still reaches the second observer.
    EXPECT_NO_THROW(center.post("N"));
    EXPECT_TRUE(reached);
    EXPECT_TRUE(log.contains("observer fault"));
}

TEST(NotificationCenterTest, RemoveWaitsForACallRunningOnAnotherThread) {
    NotificationCenter center;
    std::mutex m;
    std::vector<std::string> order;
    auto note = [&](const char* s) {
        std::lock_guard l(m);
        order.push_back(s);
    };
    std::atomic<bool> inside{false}, release{false};
    auto token = center.addObserver("N", [&](const Notification&) {
        inside = true;
        while (!release) std::this_thread::yield();
        note("callback returned");
    });
    std::thread poster([&] { center.post("N"); });
    while (!inside) std::this_thread::yield();
    // remove() must block in deactivate until the poster thread leaves the callback.
    std::thread remover([&] {
        token->remove();
        note("removed");
    });
    // Give the remover time to (wrongly) return while the callback still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
    poster.join();
    remover.join();
    EXPECT_EQ(order, (std::vector<std::string>{"callback returned", "removed"}));
}

TEST(NotificationCenterTest, ConcurrentPostsAndRegistrations) {
    NotificationCenter center;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 200; ++k) {
                // The token lives only for this iteration. Destroying it removes the registration,
                // which is why the count ends at zero.
                auto token = center.addObserver("N", [&](const Notification&) { ++calls; });
                center.post("N", std::make_shared<int>(k));
            }
        });
    }
    for (auto& t : threads) t.join();
    // Each post finds at least its own thread's observer, so there are at least 4 × 200 calls.
    // Other threads' live observers may add more.
    EXPECT_GE(calls.load(), 800);
    EXPECT_EQ(center.observerCount("N"), 0u);
}

TEST(NotificationCenterTest, TestResetDropsDefaultCentreObservers) {
    int calls = 0;
    auto token = NotificationCenter::defaultCenter().addObserver("N", [&](const Notification&) { ++calls; });
    // After the reset the default centre neither calls nor counts the registration, even though
    // its token still exists.
    velotra::testing::resetProcess();
    NotificationCenter::defaultCenter().post("N");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount("N"), 0u);
}
