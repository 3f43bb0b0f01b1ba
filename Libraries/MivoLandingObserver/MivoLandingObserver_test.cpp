/*
 * Drives MivoLandingObserver with a manual clock and one 100-point view in a shown window,
 * recording each sent state and whether the stream completed. The tests hide, show, detach or free
 * the view between ticks, then check the states, the background task count and the remaining
 * timers.
 */
#include <velotra/Libraries/MivoLandingObserver/MivoLandingObserver.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <vector>

namespace velotra {
namespace {

using namespace velotra::platform;
using State = MivoLandingObserverState;

class MivoLandingObserverTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = velotra::testing::installManualClock();
        window->addSubview(view);
        window->makeKeyAndVisible();
    }
    // Advances the clock one tick interval per step, so each step gives each running timer one
    // firing.
    static void ticks(int n) {
        for (int i = 0; i < n; ++i)
            velotra::testing::advanceClock(platform::seconds(MivoLandingObserver::kTickInterval));
    }
    // Observes and records every state and the ending.
    std::shared_ptr<MivoLandingObserver> observe(const std::shared_ptr<View>& target) {
        auto observer = MivoLandingObserver::make(target);
        // Subscribing right after observe is enough, because no state is sent before the first
        // timer tick.
        observer->observe().subscribe([this](const State& s) { states.push_back(s); }, {},
                                      [this] { completed = true; });
        return observer;
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect::make(0, 0, 320, 568));
    std::shared_ptr<View> view = std::make_shared<View>(Rect::make(10, 10, 100, 100));
    std::shared_ptr<Application> app = Application::shared();
    std::vector<State> states;
    bool completed = false;
};

TEST_F(MivoLandingObserverTest, LeavingAndComingBackSendsLeftAwayAndReturned) {
    auto observer = observe(view);
    EXPECT_EQ(observer->stayingTimerTimeInterval(), 0.0);
    view->setHidden(true);
    // Tick 1 is the transition check, which sends Left and starts the stay timer. Ticks 2 and 3
    // are stay ticks, and each sends Away.
    ticks(3);
    EXPECT_EQ(states, (std::vector<State>{State::Left, State::Away, State::Away}));
    // Once the stay check runs, its interval is the widened single-precision 0.1.
    EXPECT_EQ(observer->stayingTimerTimeInterval(), static_cast<double>(0.1f));
    view->setHidden(false);
    ticks(1);
    EXPECT_EQ(states.back(), State::Returned);
    EXPECT_TRUE(completed);
    EXPECT_EQ(app->activeBackgroundTaskCount(), 0u);
}

TEST_F(MivoLandingObserverTest, ClearingTheStayingFlagEarlyOnlySilencesAwayStates) {
    auto observer = observe(view);
    // Cleared before the stay check starts, the flag does not complete the stream, so completion
    // waits for Returned and finish.
    observer->setIsOnStayingTimer(false);
    EXPECT_FALSE(completed);
    view->setHidden(true);
    ticks(5);
    EXPECT_EQ(states, (std::vector<State>{State::Left}));
    EXPECT_FALSE(completed);
    view->setHidden(false);
    ticks(1);
    EXPECT_EQ(states, (std::vector<State>{State::Left, State::Returned}));
    EXPECT_TRUE(completed);
}

TEST_F(MivoLandingObserverTest, TheBackgroundTaskEndsOnceAlsoAfterItExpired) {
    auto observer = observe(view);
    EXPECT_EQ(app->activeBackgroundTaskCount(), 1u);
    // The expiration handler ends the task and clears the identifier, so the NotLeft path at tick
    // 50 finds nothing to end and makes no call with an invalid identifier.
    velotra::testing::ApplicationTestAccess::expireBackgroundTasks(*app);
    EXPECT_EQ(app->activeBackgroundTaskCount(), 0u);
    EXPECT_EQ(observer->backgroundTaskIdentifier(), Application::kInvalidBackgroundTask);
    ticks(50);
    EXPECT_EQ(states, (std::vector<State>{State::NotLeft}));
    EXPECT_TRUE(completed);
    EXPECT_EQ(velotra::testing::ApplicationTestAccess::invalidBackgroundTaskEndCount(*app), 0u);
}

TEST_F(MivoLandingObserverTest, TheStayCheckGivesUpOnAViewThatIsGoneOrNeverReturns) {
    // Gone: the observer holds the view weakly; a freed view is still away,
    // and once the stay is no longer counted the check ends with it.
    auto gone = observe(view);
    std::weak_ptr<MivoLandingObserver> weak = gone;
    view->removeFromSuperview();
    // Tick 1 sends Left and tick 2 sends Away. After the view is freed, ticks 3 and 4 still send
    // Away.
    ticks(2);
    view.reset();
    ticks(2);
    EXPECT_EQ(states, (std::vector<State>{State::Left, State::Away, State::Away, State::Away}));
    EXPECT_FALSE(completed);
    // Clearing the flag after the stay check started completes the stream at once. The next tick
    // sees the view gone, stops the last timer and ends the task, which frees the observer.
    gone->setIsOnStayingTimer(false);
    gone.reset();
    EXPECT_TRUE(completed);
    ticks(1);
    EXPECT_EQ(states.size(), 4u);
    EXPECT_EQ(app->activeBackgroundTaskCount(), 0u);
    EXPECT_EQ(RunLoop::main().timerCount(), 0u);
    EXPECT_TRUE(weak.expired());

    // Kept out of its window: given up after the longest stay, without a return.
    auto kept = std::make_shared<View>(Rect::make(0, 0, 50, 50));
    states.clear();
    completed = false;
    auto observer = observe(kept);
    // kept was never in a window and the flag is cleared, so no Away follows Left. The check gives
    // up only past 1800 s: 1799 s is not enough, while 1801 s is.
    observer->setIsOnStayingTimer(false);
    velotra::testing::advanceClock(platform::seconds(MivoLandingObserver::kMaximumStayDuration - 1));
    EXPECT_FALSE(completed);
    velotra::testing::advanceClock(platform::seconds(2));
    EXPECT_EQ(states, (std::vector<State>{State::Left}));
    EXPECT_TRUE(completed);
    EXPECT_EQ(app->activeBackgroundTaskCount(), 0u);
    EXPECT_EQ(RunLoop::main().timerCount(), 0u);
}

}  // namespace
}  // namespace velotra
