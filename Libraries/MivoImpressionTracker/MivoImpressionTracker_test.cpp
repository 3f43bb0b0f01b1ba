/*
 * Exercises the shared impression tracker against a manual clock, first with a visibility table
 * over frames, covers, clipping, alpha and application state, then with the notices sent as ticks
 * advance. TrackedView records each notice as "name.event" in a shared Log, and take() drains that
 * log so each check sees only what happened since the last one. Screen and TableScreen build shown
 * windows to place views in. Each test registers views, advances the clock by whole tracker ticks,
 * and compares the drained log, counts and registrations with what the tracker is expected to do.
 */
#include <velotra/Libraries/MivoImpressionTracker/MivoImpressionTracker.h>

#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/TableView.h>
#include <velotra/platform/UI/TableViewCell.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestAccess.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velotra {
namespace {

using namespace velotra::platform;
using Log = std::vector<std::string>;

// Test view that answers shouldTrackImpression from its public track flag and appends one log
// entry per notice. onImpressed runs after the impressed entry is logged, so a test can change
// registrations from inside a notice.
class TrackedView : public View, public MivoImpressionTrackableView {
public:
    TrackedView(Rect frame, std::shared_ptr<Log> log, std::string name = "v")
        : View(frame), log_(std::move(log)), name_(std::move(name)) {}
    bool track = true;
    std::function<void()> onImpressed;
    bool shouldTrackImpression() override { return track; }
    void viewDidImpressed() override {
        log_->push_back(name_ + ".impressed");
        if (onImpressed) onImpressed();
    }
    void viewBecomeVisible() override { log_->push_back(name_ + ".visible"); }
    void viewBecomeInvisible() override { log_->push_back(name_ + ".invisible"); }

private:
    std::shared_ptr<Log> log_;
    std::string name_;
};

// Returns the entries gathered so far and leaves the log empty, so consecutive expectations see
// disjoint notices.
Log take(const std::shared_ptr<Log>& log) { return std::exchange(*log, {}); }

// A 320x568 window, shown, with a full-size container.
struct Screen {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect::make(0, 0, 320, 568));
    std::shared_ptr<View> container = std::make_shared<View>(Rect::make(0, 0, 320, 568));
    // The container is added before the window is made key and visible, so views placed in it
    // later are already in a shown window.
    Screen() {
        window->addSubview(container);
        window->makeKeyAndVisible();
    }
};

class MivoImpressionTrackerTest : public ::testing::Test {
protected:
    // Installs a manual clock so that timers fire only when a test advances time.
    void SetUp() override { clock = velotra::testing::installManualClock(); }
    // Advances the clock by n whole tracker tick intervals, so tick(3) lets the tracker's
    // repeating timer fire three times.
    static void tick(int n = 1) {
        velotra::testing::advanceClock(platform::seconds(MivoImpressionTracker::kTickInterval * n));
    }
    // sharedInstance returns a reference to a single tracker object, which every test in this
    // fixture uses.
    MivoImpressionTracker& tracker = MivoImpressionTracker::sharedInstance();
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(MivoImpressionTrackerTest, VisibilityTable) {
    struct Case {
        const char* name;
        Rect frame;
        std::function<void(Screen&, View&)> arrange;
        bool visible;
    };
    // Worked example for "49 percent inside": x spans -160..480, so 320 of 640 points lie in the
    // window, and y spans 470..570 in a 568-tall window, so 98 of 100 rows do. That gives 320*98 /
    // (640*100) = 0.49, just under the exact half that "half inside" reaches.
    const Case cases[] = {
        {"inside", Rect::make(10, 10, 100, 100), {}, true},
        // 320 of 640 wide, all 100 tall: exactly half, centre inside.
        {"half inside", Rect::make(-160, 100, 640, 100), {}, true},
        {"49 percent inside", Rect::make(-160, 470, 640, 100), {}, false},
        // What covers is what paints in front, whether it takes touches or not.
        {"clear sibling over all of it", Rect::make(10, 10, 100, 100),
         [](Screen& s, View&) { s.container->addSubview(std::make_shared<View>(Rect::make(0, 0, 320, 568))); },
         true},
        {"opaque picture over all of it (takes no touches)", Rect::make(10, 10, 100, 100),
         [](Screen& s, View&) {
             // An ImageView with an opaque background covers the view even though it takes no
             // touches. The clear sibling in the case above covers nothing.
             auto picture = std::make_shared<ImageView>(Rect::make(0, 0, 320, 568));
             picture->setBackgroundColor(Color::rgba(0, 0, 0));
             s.container->addSubview(picture);
         },
         false},
        {"opaque sibling over 60 percent", Rect::make(10, 10, 100, 100),
         [](Screen& s, View&) {
             // The panel hides rows 10..70 of the view's 10..110, which leaves 40 percent showing,
             // below one half. The next case hides 40 rows and leaves 60 percent, which passes.
             auto panel = std::make_shared<View>(Rect::make(10, 10, 100, 60));
             panel->setBackgroundColor(Color::rgba(1, 1, 1));
             s.container->addSubview(panel);
         },
         false},
        {"opaque sibling over 40 percent", Rect::make(10, 10, 100, 100),
         [](Screen& s, View&) {
             auto panel = std::make_shared<View>(Rect::make(10, 10, 100, 40));
             panel->setBackgroundColor(Color::rgba(1, 1, 1));
             s.container->addSubview(panel);
         },
         true},
        {"opaque descendant over all of it", Rect::make(10, 10, 100, 100),
         [](Screen&, View& v) {
             // A subview drawn over the whole view belongs to the view itself, so it does not
             // count as covering it.
             auto inside = std::make_shared<View>(Rect::make(0, 0, 100, 100));
             inside->setBackgroundColor(Color::rgba(1, 1, 1));
             v.addSubview(inside);
         },
         true},
        // 375 x 250 in a 150 x 90 clipping container, its centre inside: 14
        // percent shows (half of it lies inside the window).
        {"clipped to 14 percent", Rect::make(-112, -80, 375, 250),
         [](Screen& s, View& v) {
             // In the clip's coordinates the view spans -112..263 by -80..170. Only 150 x 90 =
             // 13500 of its 375 x 250 = 93750 points show, about 14 percent, even though its
             // centre (75.5, 45) lies inside the clip.
             auto clip = std::make_shared<View>(Rect::make(10, 10, 150, 90));
             clip->setClipsToBounds(true);
             s.container->addSubview(clip);
             // Moving the view into the clip takes it out of the container that the loop added it
             // to.
             clip->addSubview(v.shared_from_this());
         },
         false},
        {"interaction off", Rect::make(10, 10, 100, 100),
         [](Screen&, View& v) { v.setUserInteractionEnabled(false); }, true},
        {"hidden container", Rect::make(10, 10, 100, 100), [](Screen& s, View&) { s.container->setHidden(true); },
         false},
        {"alpha-0 container", Rect::make(10, 10, 100, 100), [](Screen& s, View&) { s.container->setAlpha(0); },
         false},
        {"half-transparent container", Rect::make(10, 10, 100, 100),
         [](Screen& s, View&) { s.container->setAlpha(0.5); }, true},
        {"not in a window", Rect::make(10, 10, 100, 100), [](Screen&, View& v) { v.removeFromSuperview(); }, false},
        {"application inactive", Rect::make(10, 10, 100, 100),
         [](Screen&, View&) { velotra::testing::ApplicationTestAccess::resignActive(*Application::shared()); }, false},
        {"application in the background", Rect::make(10, 10, 100, 100),
         [](Screen&, View&) { velotra::testing::ApplicationTestAccess::enterBackground(*Application::shared()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the shared application before each case keeps the inactive and background
        // states set by earlier cases from carrying over.
        Application::setShared(nullptr);
        Screen screen;
        auto view = std::make_shared<TrackedView>(c.frame, log);
        screen.container->addSubview(view);
        // arrange runs after the view is in place, so it can cover, clip, hide or remove the view.
        if (c.arrange) c.arrange(screen, *view);
        EXPECT_EQ(tracker.isVisible(*view), c.visible);
    }
}

// Each dequeued cell builds one tracked view that fills its 100-point row. That view's log is
// private, so the table tests check visibility and counts rather than notices.
class TrackedCell : public TableViewCell {
public:
    std::shared_ptr<TrackedView> tracked;
    void initialize() override {
        tracked = std::make_shared<TrackedView>(Rect::make(0, 0, 320, 100), std::make_shared<Log>());
        contentView()->addSubview(tracked);
    }
};

// One section of 20 rows of 100 points gives 2000 points of content, taller than the 568-point
// table, so the table can scroll.
class Rows : public TableViewDataSource {
public:
    int numberOfRows(TableView&, int) override { return 20; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
        return table.dequeueReusableCell("cell", ip);
    }
};

struct TableScreen : Screen {
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect::make(0, 0, 320, 568));
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    // The row height is set and the cell registered before the data source is attached.
    // layoutIfNeeded then loads the visible rows so that trackedInRow can find them at once.
    TableScreen() {
        table->setRowHeight(100);
        table->registerCell<TrackedCell>("cell");
        table->setDataSource(rows);
        container->addSubview(table);
        table->layoutIfNeeded();
    }
    // Returns null when the table gives no TrackedCell for the row.
    std::shared_ptr<TrackedView> trackedInRow(int row) const {
        auto cell = std::dynamic_pointer_cast<TrackedCell>(table->cellForRow(IndexPath{0, row}));
        return cell ? cell->tracked : nullptr;
    }
};

TEST_F(MivoImpressionTrackerTest, ACellScrolledPartlyOutIsVisibleWhileHalfOfItShows) {
    TableScreen screen;
    auto first = screen.trackedInRow(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(tracker.isVisible(*first));
    screen.table->setContentOffset(Point{0, 40});  // 60 of 100 rows points show
    screen.table->layoutIfNeeded();
    // The same tracked view must still sit in row 0 after layout, so the check concerns the
    // scrolled position and not a reused cell.
    ASSERT_EQ(screen.trackedInRow(0), first);
    EXPECT_TRUE(tracker.isVisible(*first));
    screen.table->setContentOffset(Point{0, 60});  // 40 show
    screen.table->layoutIfNeeded();
    ASSERT_EQ(screen.trackedInRow(0), first);
    // At offset 60 only 40 of 100 points of row 0 show, which is below half.
    EXPECT_FALSE(tracker.isVisible(*first));
    EXPECT_TRUE(tracker.isVisible(*screen.trackedInRow(5)));  // 500...600 in content, 440...540 on screen
}

TEST_F(MivoImpressionTrackerTest, TicksGoOnWhileATableIsDragged) {
    TableScreen screen;
    auto view = screen.trackedInRow(1);
    ASSERT_TRUE(view);
    auto defaultTicks = 0;
    // This repeating default-mode timer is a witness: it must not fire while the pan keeps the run
    // loop tracking.
    auto defaultTimer = RunLoop::main().scheduleTimer(platform::seconds(0.1), true, TimerMode::Default,
                                                      [&] { ++defaultTicks; });
    // A finger on the table moves up 20 points and stays down.
    ASSERT_TRUE(screen.window->beginPan({160, 300}));
    screen.window->movePan({160, 290});
    screen.window->movePan({160, 280});
    ASSERT_TRUE(RunLoop::main().isTracking());
    // The view is registered only after tracking began, so every tick counted here happened during
    // the drag.
    tracker.registerView(view);
    // Three intervals pass with the witness timer frozen while the tracker still counts, so the
    // tracker's timer keeps running while the run loop tracks.
    tick(3);
    EXPECT_EQ(defaultTicks, 0);
    EXPECT_EQ(tracker.count(view.get()), 2u);  // stops at minimum + 1
    // Ending the pan and invalidating the witness leaves the run loop neither tracking nor holding
    // the extra timer.
    screen.window->endPan({160, 280}, {});
    defaultTimer->invalidate();
}

TEST_F(MivoImpressionTrackerTest, NoticeSequence) {
    Screen screen;
    auto view = std::make_shared<TrackedView>(Rect::make(10, 10, 100, 100), log);
    screen.container->addSubview(view);
    tracker.registerView(view);
    EXPECT_TRUE(tracker.isEnabled());

    // First visible tick: impressed at once, visible once the queue drains.
    tracker.trackImpression();
    // A direct trackImpression delivers impressed at once and queues visible, so the log holds
    // only the first notice until the run loop drains.
    EXPECT_EQ(take(log), (Log{"v.impressed"}));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(take(log), (Log{"v.visible"}));

    tick(5);  // staying visible says nothing more
    EXPECT_EQ(take(log), Log{});

    // Hiding a counted view gives one invisible notice on the next tick, and further hidden ticks
    // add nothing.
    view->setHidden(true);
    tick();
    EXPECT_EQ(take(log), (Log{"v.invisible"}));
    tick(3);
    EXPECT_EQ(take(log), Log{});

    // Showing the view again counts as a fresh first tick, and both notices appear after that
    // single tick.
    view->setHidden(false);
    tick();
    EXPECT_EQ(take(log), (Log{"v.impressed", "v.visible"}));

    // A reset counts the next visible tick as the first, with no invisible notice.
    tracker.resetView(view);
    tick();
    EXPECT_EQ(take(log), (Log{"v.impressed", "v.visible"}));

    // A view that is not to be tracked keeps its count and hears nothing.
    view->track = false;
    view->setHidden(true);
    tick(3);
    EXPECT_EQ(take(log), Log{});
    EXPECT_EQ(tracker.count(view.get()), 1u);
    view->track = true;

    // Deregistering a counted view removes its entry and queues an invisible notice, which is
    // delivered when the queue drains.
    tracker.deregisterView(view);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(take(log), (Log{"v.invisible"}));
    EXPECT_FALSE(tracker.isRegistered(view.get()));
    tracker.registerView(view);  // hidden: count stays 0
    tick();
    tracker.deregisterView(view);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(take(log), Log{});  // deregistering an uncounted view says nothing
}

TEST_F(MivoImpressionTrackerTest, AViewInAWindowNeverShownIsToldOfInOneLogLine) {
    // Logging is turned on through the global config so that the tracker's log line can be
    // captured.
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("app", 1, /*logging=*/true));
    velotra::testing::LogCapture logged;
    const std::string told = "sits in a window that is not visible";

    // An ad view with a tracked media view inside it, in a window the host never showed.
    auto hidden = std::make_shared<Window>(Rect::make(0, 0, 320, 568));
    auto outer = std::make_shared<TrackedView>(Rect::make(10, 10, 100, 100), log, "outer");
    auto inner = std::make_shared<TrackedView>(Rect::make(10, 10, 80, 80), log, "inner");
    // inner sits inside outer, and both are registered in a window that was never made visible.
    outer->addSubview(inner);
    hidden->addSubview(outer);
    tracker.registerView(outer);
    tracker.registerView(inner);
    // Five ticks with both views registered still produce the line only once and no notices, since
    // nothing is visible.
    tick(5);
    EXPECT_EQ(logged.count(told), 1u);  // once, for the outer view only
    EXPECT_EQ(take(log), Log{});

    // Once the window is shown, a single tick counts both views: both impressed notices come
    // before both visible notices, each pair in registration order.
    hidden->makeKeyAndVisible();
    tick();
    EXPECT_EQ(take(log), (Log{"outer.impressed", "inner.impressed", "outer.visible", "inner.visible"}));
    tracker.deregisterView(outer);
    tracker.deregisterView(inner);

    // Not visible in a shown window (covered) is the host's layout, not a hidden window: no line.
    logged.clear();
    Screen screen;
    auto covered = std::make_shared<TrackedView>(Rect::make(10, 10, 100, 100), log, "covered");
    screen.container->addSubview(covered);
    screen.container->addSubview(std::make_shared<View>(Rect::make(0, 0, 320, 568)));
    tracker.registerView(covered);
    // Three ticks with the view in a shown window must log no line about a window that is not
    // visible.
    tick(3);
    EXPECT_EQ(logged.count(told), 0u);
}

TEST_F(MivoImpressionTrackerTest, BackgroundStopsTickingAndForegroundRestartsOneTimer) {
    Screen screen;
    auto counted = std::make_shared<TrackedView>(Rect::make(0, 0, 100, 100), log, "a");
    auto hidden = std::make_shared<TrackedView>(Rect::make(100, 0, 100, 100), log, "b");
    // b is hidden from the start, so it is never counted and gets no notice when the application
    // enters the background.
    hidden->setHidden(true);
    screen.container->addSubview(counted);
    screen.container->addSubview(hidden);
    tracker.registerView(counted);
    tracker.registerView(hidden);
    tick();
    // Discards the first tick's notices so that the log shows only what backgrounding causes.
    take(log);

    // Entering the background sends invisible for the counted view only, disables the tracker, and
    // leaves no timer on the main run loop.
    velotra::testing::ApplicationTestAccess::enterBackground(*Application::shared());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(take(log), (Log{"a.invisible"}));
    EXPECT_FALSE(tracker.isEnabled());
    EXPECT_EQ(RunLoop::main().timerCount(), 0u);

    // A registration in the background starts a timer; the return to the
    // foreground must not add a second one.
    auto late = std::make_shared<TrackedView>(Rect::make(200, 0, 100, 100), log, "c");
    screen.container->addSubview(late);
    tracker.registerView(late);
    velotra::testing::ApplicationTestAccess::enterForeground(*Application::shared());
    EXPECT_EQ(RunLoop::main().timerCount(), 1u);
    // An explicit start after returning to the foreground must also keep the count at one timer.
    tracker.start();
    EXPECT_EQ(RunLoop::main().timerCount(), 1u);

    // One tick counts a and c, while b stays hidden and silent.
    tick();
    EXPECT_EQ(take(log), (Log{"a.impressed", "c.impressed", "a.visible", "c.visible"}));
    EXPECT_EQ(tracker.count(counted.get()), 1u);  // one tick, one count
}

TEST_F(MivoImpressionTrackerTest, MinimumDurationInTicks) {
    struct Case {
        double duration;
        std::uint64_t ticks;
    };
    // Zero and negative durations clamp to one tick, while 5.0 s and 1.0 s expect 49 and 9 ticks,
    // not 50 and 10. The second argument, 0.5, is the same in every case.
    for (const auto& c : {Case{0.35, 3}, Case{0.0, 1}, Case{-2.0, 1}, Case{5.0, 49}, Case{1.0, 9}}) {
        SCOPED_TRACE(c.duration);
        tracker.configure(c.duration, 0.5);
        EXPECT_EQ(tracker.minimumTicksForImpression(), c.ticks);
    }
}

TEST_F(MivoImpressionTrackerTest, ARegistrationTwiceCountsOncePerTick) {
    // At 0.35 s the tracker needs 3 ticks, so the visible notice can arrive before impressed.
    tracker.configure(0.35, 0.5);
    Screen screen;
    auto view = std::make_shared<TrackedView>(Rect::make(10, 10, 100, 100), log);
    screen.container->addSubview(view);
    tracker.registerView(view);
    // Moved straight to another window: registered again without leaving.
    Screen other;
    other.container->addSubview(view);
    // Registering a view that is already registered, now in another shown window, must not add a
    // second entry.
    tracker.registerView(view);
    EXPECT_EQ(tracker.registeredCount(), 1u);
    // After two ticks only visible is logged. The third tick reaches the minimum and brings
    // impressed, which would come a tick early if the view were counted twice per tick.
    tick(2);
    EXPECT_EQ(*log, (Log{"v.visible"}));
    tick();
    EXPECT_EQ(*log, (Log{"v.visible", "v.impressed"}));
    tracker.deregisterView(view);
    EXPECT_EQ(tracker.registeredCount(), 0u);
}

TEST_F(MivoImpressionTrackerTest, NoticesMayChangeTheRegistrations) {
    Screen screen;
    auto a = std::make_shared<TrackedView>(Rect::make(0, 0, 100, 100), log, "a");
    auto b = std::make_shared<TrackedView>(Rect::make(100, 0, 100, 100), log, "b");
    auto c = std::make_shared<TrackedView>(Rect::make(200, 0, 100, 100), log, "c");
    for (auto& v : {a, b, c}) screen.container->addSubview(v);
    tracker.registerView(a);
    tracker.registerView(b);
    // From inside a's impressed notice, b is dropped before its turn, c is added, and a drops
    // itself, all during one tick's walk over the registrations.
    a->onImpressed = [&] {
        tracker.deregisterView(b);
        tracker.registerView(c);
        tracker.deregisterView(a);
    };
    tick();
    EXPECT_EQ(*log, (Log{"a.impressed", "a.visible", "a.invisible"}));  // b skipped, c waits a tick
    take(log);
    // c, registered mid-tick, is counted from the next tick on, and at the end it is the only
    // registration left.
    tick();
    EXPECT_EQ(*log, (Log{"c.impressed", "c.visible"}));
    EXPECT_EQ(tracker.registeredCount(), 1u);
}

// A window the host lets go takes its views with it: the tracker holds none
// of them, and counts nothing for them.
TEST_F(MivoImpressionTrackerTest, AViewWhoseWindowIsLetGoIsFreedAndDropped) {
    // Held in a unique_ptr so that the window can be let go at a chosen point.
    auto screen = std::make_unique<Screen>();
    auto view = std::make_shared<TrackedView>(Rect::make(10, 10, 100, 100), log);
    std::weak_ptr<View> weak = view;
    screen->container->addSubview(view);
    tracker.registerView(view);
    tick();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(take(log), (Log{"v.impressed", "v.visible"}));
    Screen next;  // another window made key; the first one is let go, no notice: the view never left it
    // Dropping the test's last references must free the view. Later ticks then find nothing to
    // count or notify, and the entry is gone.
    view.reset();
    screen.reset();
    EXPECT_TRUE(weak.expired()) << "the tracker keeps no view alive";
    tick(3);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(take(log), Log{});
    EXPECT_EQ(tracker.registeredCount(), 0u);
}

TEST_F(MivoImpressionTrackerTest, HoldsViewsOnlyWhileRegisteredAndQueuedNoticesKeepThem) {
    Screen screen;
    auto view = std::make_shared<TrackedView>(Rect::make(10, 10, 100, 100), log);
    std::weak_ptr<View> weak = view;
    screen.container->addSubview(view);
    tracker.registerView(view);
    // This view was never registered, so resetView on it must not create an entry.
    auto stranger = std::make_shared<TrackedView>(Rect{}, log);
    tracker.resetView(stranger);  // not registered: no entry
    EXPECT_FALSE(tracker.isRegistered(stranger.get()));
    EXPECT_EQ(tracker.registeredCount(), 1u);
    tick();
    take(log);
    // Deregistering queues an invisible notice that holds the view, so the view outlives the
    // test's own reference until the queue drains.
    tracker.deregisterView(view);
    view->removeFromSuperview();
    view.reset();
    EXPECT_FALSE(weak.expired());  // the queued notice still holds it
    // Draining delivers the notice and releases the last reference to the view.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(take(log), (Log{"v.invisible"}));
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace velotra
