/*
 * Tests the tracking-authorization service from Services. A prompt answer set beforehand reaches
 * the completion on a thread other than the test's and off the main thread, becomes the status,
 * and is kept for later requests. Without a set answer, the prompt denies.
 */
#include <velotra/platform/Services/TrackingAuthorization.h>

#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

using namespace velotra::platform;
using Status = TrackingAuthorizationStatus;

TEST(TrackingAuthorizationTest, PromptAnswersOnceOffTheMainThread) {
    auto tracking = Services::trackingAuthorization();
    EXPECT_EQ(tracking->status(), Status::NotDetermined);
    tracking->setPromptAnswer(Status::Authorized);

    std::mutex m;
    std::optional<Status> answer;
    std::optional<bool> onMain;
    const auto caller = std::this_thread::get_id();
    std::thread::id calledOn;
    tracking->requestAuthorization([&](Status s) {
        std::lock_guard lock(m);
        answer = s;
        onMain = RunLoop::isMainThread();
        calledOn = std::this_thread::get_id();
    });
    // Waits for the queued completion to run before the results are read. The mutex orders the
    // completion's writes, made on its own thread, before these reads.
    BackgroundQueue::shared().drain();
    {
        std::lock_guard lock(m);
        EXPECT_EQ(answer, Status::Authorized);
        EXPECT_EQ(onMain, false);
        EXPECT_NE(calledOn, caller);
    }
    EXPECT_EQ(tracking->status(), Status::Authorized);

    // Once answered, asking again gives the answer already given.
    tracking->setPromptAnswer(Status::Denied);
    // The Denied answer set above goes unused: the status is already Authorized, so this
    // completion gets Authorized.
    tracking->requestAuthorization([&](Status s) {
        std::lock_guard lock(m);
        answer = s;
    });
    tracking->requestAuthorization({});  // an empty completion is fine
    BackgroundQueue::shared().drain();
    std::lock_guard lock(m);
    EXPECT_EQ(answer, Status::Authorized);
}

TEST(TrackingAuthorizationTest, LinuxPromptDeniesByDefault) {
    auto tracking = Services::trackingAuthorization();
    std::atomic<int> got{-1};
    tracking->requestAuthorization([&](Status s) { got = static_cast<int>(s); });
    BackgroundQueue::shared().drain();
    EXPECT_EQ(got.load(), static_cast<int>(Status::Denied));
    EXPECT_EQ(tracking->status(), Status::Denied);
}
