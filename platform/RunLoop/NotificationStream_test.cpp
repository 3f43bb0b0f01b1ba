/*
 * Checks that a notification stream registers only on subscription, forwards only its own name and
 * unregisters on dispose.
 */
#include <velotra/platform/RunLoop/NotificationStream.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velotra::platform;

TEST(NotificationStreamTest, DeliversPostsOfItsNameAndDisposalRemovesTheObserver) {
    NotificationCenter center;
    std::vector<std::string> seen;
    auto stream = notificationStream("Name", center);
    EXPECT_EQ(center.observerCount("Name"), 0u);  // nothing until subscribed

    auto d = stream.subscribe([&](const Notification& n) {
        auto object = n.objectAs<std::string>();
        // A post with no object gives a null objectAs, which is recorded as "none".
        seen.push_back(object ? *object : "none");
    });
    EXPECT_EQ(center.observerCount("Name"), 1u);
    center.post("Name", std::make_shared<std::string>("a"));
    // This post has a different name, so it reaches no subscriber.
    center.post("Other");
    center.post("Name");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "none"}));

    d.dispose();
    EXPECT_EQ(center.observerCount("Name"), 0u);
    // After dispose this post reaches no one, so seen stays at two entries.
    center.post("Name");
    EXPECT_EQ(seen.size(), 2u);
}
