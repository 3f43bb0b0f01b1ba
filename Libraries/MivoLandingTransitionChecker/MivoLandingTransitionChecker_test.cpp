#include <velotra/Libraries/MivoLandingTransitionChecker/MivoLandingTransitionChecker.h>

#include <velotra/Libraries/MivoLandingObserver/MivoLandingObserver.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using namespace velotra::platform;

// A clicked view on a shown 320x568 window; the test drives the clock tick by tick.
struct Landing {
    std::shared_ptr<ManualClock> clock = velotra::testing::installManualClock();
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect::make(0, 0, 320, 568));
    std::shared_ptr<View> view = std::make_shared<View>(Rect::make(10, 10, 100, 100));
    std::shared_ptr<Application> app = Application::shared();
    Landing() {
        window->addSubview(view);
        window->makeKeyAndVisible();
    }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i)
            velotra::testing::advanceClock(platform::seconds(MivoLandingObserver::kTickInterval));
    }
};

TEST(MivoLandingTransitionCheckerTest, LandingScenarios) {
    struct Case {
        const char* name;
        // Drives the landing until the result must be there.
        std::function<void(Landing&, const Signal<int>&)> script;
        int result;
        std::size_t tasksLeft;  // background tasks still running at the end
    };
    const Case cases[] = {
        {"stays visible: 0 at the 50th tick",
         [](Landing&, const Signal<int>& r) {
             Landing::ticks(49);
             EXPECT_FALSE(r.isSettled());
             Landing::ticks(1);
         },
         0, 0},
        {"away half a second and back: 3",
         [](Landing& l, const Signal<int>& r) {
             Landing::ticks(3);
             l.view->setHidden(true);
             Landing::ticks(6);  // left, then five away ticks
             EXPECT_FALSE(r.isSettled());
             l.view->setHidden(false);
             Landing::ticks(1);
         },
         3, 0},
        {"away two seconds: 0 at the 10th away tick, the return ignored",
         [](Landing& l, const Signal<int>& r) {
             l.view->setHidden(true);
             Landing::ticks(10);  // left, then nine away ticks
             EXPECT_FALSE(r.isSettled());
             Landing::ticks(1);
             EXPECT_EQ(r.value(), 0);
             EXPECT_EQ(l.app->activeBackgroundTaskCount(), 1u);  // still watching, silently
             Landing::ticks(10);
             l.view->setHidden(false);
             Landing::ticks(1);
         },
         0, 0},
        {"the application in the background counts as leaving",
         [](Landing& l, const Signal<int>&) {
             velotra::testing::ApplicationTestAccess::enterBackground(*l.app);
             Landing::ticks(4);
             velotra::testing::ApplicationTestAccess::enterForeground(*l.app);
             Landing::ticks(1);
         },
         3, 0},
        {"default-mode timers wait while the user scrolls",
         [](Landing&, const Signal<int>& r) {
             RunLoop::main().setTracking(true);
             Landing::ticks(100);
             EXPECT_FALSE(r.isSettled());
             RunLoop::main().setTracking(false);
             Landing::ticks(50);
         },
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velotra::testing::resetProcess();
        Landing landing;
        auto result = MivoLandingTransitionChecker().check(landing.view);
        EXPECT_EQ(landing.app->activeBackgroundTaskCount(), 1u);
        c.script(landing, result);
        ASSERT_TRUE(result.isSettled());
        EXPECT_EQ(result.value(), c.result) << (result.error() ? result.error()->message : "");
        EXPECT_EQ(landing.app->activeBackgroundTaskCount(), c.tasksLeft);
        EXPECT_EQ(velotra::testing::ApplicationTestAccess::invalidBackgroundTaskEndCount(*landing.app), 0u);
        EXPECT_EQ(RunLoop::main().timerCount(), 0u);
    }
}

// The observer holds the view weakly: a view freed while the user is away is
// an absence that goes on, not an error, so the landing still earns its reward.
TEST(MivoLandingTransitionCheckerTest, AViewFreedWhileTheUserIsAwayAnswersZeroAtTheTenthAwayTick) {
    Landing landing;
    auto result = MivoLandingTransitionChecker().check(landing.view);
    landing.view->removeFromSuperview();
    Landing::ticks(3);  // left, then two away ticks
    landing.view.reset();
    Landing::ticks(7);
    EXPECT_FALSE(result.isSettled());
    Landing::ticks(1);
    ASSERT_TRUE(result.isSettled());
    EXPECT_EQ(result.value(), 0) << (result.error() ? result.error()->message : "");
    Landing::ticks(1);  // the view can never come back: the observer ends
    EXPECT_EQ(landing.app->activeBackgroundTaskCount(), 0u);
    EXPECT_EQ(RunLoop::main().timerCount(), 0u);
}

}  // namespace
}  // namespace velotra
