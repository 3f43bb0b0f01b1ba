/*
 * Tests ViewController's modal presentation, appearance forwarding and containment against the
 * real main run loop: each test presents, pushes or switches tabs, checks what happened inside the
 * call, then drains RunLoop::main() with runUntilIdle to check the deferred "did" callbacks and
 * completions. RecordingController appends each lifecycle callback to a Log shared by all
 * controllers of a test, and take empties that log between steps so each expectation sees only the
 * calls made since the previous one. RecordingTransition hands out a
 * RecordingPresentationController that drives the presenter's appearance by hand and adds
 * alongside animations, so the custom-style case can check how its hooks interleave with
 * controller callbacks. Tests that set a main screen through Services::device() reset it to
 * nullopt at the end so later tests see the default again.
 */
#include <velotra/platform/UI/ViewController.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/NavigationItem.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/TabBarController.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

using namespace velotra::platform;

TEST(ViewControllerTest, PresentsOneAtATimeAndRecordsHistory) {
    auto root = std::make_shared<ViewController>();
    auto first = std::make_shared<ViewController>();
    auto second = std::make_shared<ViewController>();
    // The count must be 0 right after present and 1 after the run loop drains: present completes
    // only on a later turn, and the refused second present never calls its completion, so the
    // total is 1 rather than 2.
    int completions = 0;

    root->present(first, true, [&] { ++completions; });
    EXPECT_EQ(completions, 0);  // never inside the call
    root->present(second, false, [&] { ++completions; });  // refused: already presenting
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_EQ(first->presentingViewController(), root);

    second->present(first, false);  // refused: first is already presented
    EXPECT_EQ(second->presentedViewController(), nullptr);

    first->dismiss(true, [&] { ++completions; });  // a presented controller asks its presenter
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(first->presentingViewController(), nullptr);

    // Presented without animation after first was dismissed, so root's history holds two entries
    // in order: first with animated true, then second with animated false.
    root->present(second, false);
    ASSERT_EQ(root->presentationHistory().size(), 2u);
    EXPECT_EQ(root->presentationHistory()[0].viewController.lock(), first);
    EXPECT_TRUE(root->presentationHistory()[0].animated);
    EXPECT_EQ(root->presentationHistory()[1].viewController.lock(), second);
    EXPECT_FALSE(root->presentationHistory()[1].animated);

    // The history keeps no dismissed screen alive.
    std::weak_ptr<ViewController> dismissed = second;
    // Dropping the test's own strong references leaves only root's presentation holding these
    // controllers; the history's weak entries do not count, so once the dismissal finishes on the
    // run loop both weak handles must have expired.
    second.reset();
    first.reset();
    root->dismiss(false);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(dismissed.expired());
    EXPECT_TRUE(root->presentationHistory()[0].viewController.expired());
}

namespace {

using Log = std::vector<std::string>;

// Logs "name.event" for viewDidLoad and the four appearance callbacks into a log shared by every
// controller in the test, so one vector shows the interleaved order across host, modal and
// children.
class RecordingController : public ViewController {
public:
    RecordingController(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}
    void viewDidLoad() override { log_->push_back(name_ + ".load"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

private:
    std::string name_;
    std::shared_ptr<Log> log_;
};

// A custom presentation controller as the kit's dimmed and blurred screens
// use it: it drives the presenter's appearance by hand and fades alongside.
class RecordingPresentationController : public PresentationController {
public:
    RecordingPresentationController(const std::shared_ptr<ViewController>& presented,
                                    const std::shared_ptr<ViewController>& presenting, std::shared_ptr<Log> log)
        : PresentationController(presented, presenting), log_(std::move(log)) {}
    void presentationTransitionWillBegin() override {
        log_->push_back("pc.presentationWillBegin");
        // Starts the presenter's disappearance without animation; paired with
        // endAppearanceTransition in presentationTransitionDidEnd, this gives host.willDisappear
        // inside present and host.didDisappear on the later turn, as the custom case expects.
        presentingViewController()->beginAppearanceTransition(false, false);
        auto log = log_;
        // The test relies on a coordinator being set while the presentation runs: the alongside
        // block logs in the same call (pc.alongside ends presentNow) and its completion logs last
        // on the later turn (pc.alongsideDone ends presentLater).
        presentedViewController()->transitionCoordinator()->animateAlongside(
            [log](TransitionCoordinator&) { log->push_back("pc.alongside"); },
            [log](TransitionCoordinator&) { log->push_back("pc.alongsideDone"); });
    }
    void presentationTransitionDidEnd(bool completed) override {
        log_->push_back(completed ? "pc.presentationDidEnd" : "pc.presentationCancelled");
        presentingViewController()->endAppearanceTransition();
    }
    void dismissalTransitionWillBegin() override {
        log_->push_back("pc.dismissalWillBegin");
        // Starts the presenter's reappearance; the custom case expects host.willAppear right after
        // pc.dismissalWillBegin and host.didAppear right after pc.dismissalDidEnd.
        presentingViewController()->beginAppearanceTransition(true, true);
    }
    void dismissalTransitionDidEnd(bool completed) override {
        log_->push_back(completed ? "pc.dismissalDidEnd" : "pc.dismissalCancelled");
        presentingViewController()->endAppearanceTransition();
    }

private:
    std::shared_ptr<Log> log_;
};

// Returns a new RecordingPresentationController for each presentation, sharing the test's log; the
// unnamed third controller argument is ignored.
class RecordingTransition : public TransitioningDelegate {
public:
    explicit RecordingTransition(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    std::shared_ptr<PresentationController> presentationController(
        const std::shared_ptr<ViewController>& presented, const std::shared_ptr<ViewController>& presenting,
        const std::shared_ptr<ViewController>&) override {
        return std::make_shared<RecordingPresentationController>(presented, presenting, log_);
    }

private:
    std::shared_ptr<Log> log_;
};

// Swaps the shared log with an empty vector, returning everything logged so far and leaving the
// log empty for the next step.
Log take(const std::shared_ptr<Log>& log) {
    Log out;
    out.swap(*log);
    return out;
}

}  // namespace

TEST(ViewControllerTest, AppearanceFollowsThePresentationStyle) {
    // presentNow and dismissNow list the callbacks logged inside the present or dismiss call,
    // presentLater and dismissLater those logged once the run loop drains; presenterViewStays says
    // whether the host's view is still in a window after presenting.
    struct Case {
        const char* name;
        ModalPresentationStyle style;
        bool withTransition;
        bool inNavigation;
        Log presentNow, presentLater, dismissNow, dismissLater;
        bool presenterViewStays;
    };
    // Only the full-screen styles log host callbacks on their own and take the host's view out of
    // the window; the kept styles log none for the host, except the custom case whose presentation
    // controller drives the host's appearance by hand.
    const Case cases[] = {
        {"full screen", ModalPresentationStyle::FullScreen, false, false,
         {"modal.load", "modal.willAppear", "host.willDisappear"},
         {"host.didDisappear", "modal.didAppear"},
         {"modal.willDisappear", "host.willAppear"},
         {"modal.didDisappear", "host.didAppear"},
         false},
        {"over full screen", ModalPresentationStyle::OverFullScreen, false, false,
         {"modal.load", "modal.willAppear"}, {"modal.didAppear"},
         {"modal.willDisappear"}, {"modal.didDisappear"}, true},
        {"over current context", ModalPresentationStyle::OverCurrentContext, false, false,
         {"modal.load", "modal.willAppear"}, {"modal.didAppear"},
         {"modal.willDisappear"}, {"modal.didDisappear"}, true},
        {"page sheet (the default)", ModalPresentationStyle::Automatic, false, false,
         {"modal.load", "modal.willAppear"}, {"modal.didAppear"},
         {"modal.willDisappear"}, {"modal.didDisappear"}, true},
        {"custom without a delegate", ModalPresentationStyle::Custom, false, false,
         {"modal.load", "modal.willAppear"}, {"modal.didAppear"},
         {"modal.willDisappear"}, {"modal.didDisappear"}, true},
        {"custom with a presentation controller", ModalPresentationStyle::Custom, true, false,
         {"modal.load", "modal.willAppear", "pc.presentationWillBegin", "host.willDisappear", "pc.alongside"},
         {"pc.presentationDidEnd", "host.didDisappear", "modal.didAppear", "pc.alongsideDone"},
         {"modal.willDisappear", "pc.dismissalWillBegin", "host.willAppear"},
         {"pc.dismissalDidEnd", "host.didAppear", "modal.didDisappear"},
         true},
        {"navigation controller, full screen", ModalPresentationStyle::FullScreen, false, true,
         {"modal.load", "modal.willAppear", "host.willDisappear"},
         {"host.didDisappear", "modal.didAppear"},
         {"modal.willDisappear", "host.willAppear"},
         {"modal.didDisappear", "host.didAppear"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto log = std::make_shared<Log>();
        auto window = std::make_shared<Window>();
        auto host = std::make_shared<RecordingController>("host", log);
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        EXPECT_EQ(take(log), (Log{"host.load", "host.willAppear", "host.didAppear"}));

        auto modal = std::make_shared<RecordingController>("modal", log);
        std::shared_ptr<ViewController> presented = modal;
        // The navigation controller is presented with modal as its root, so modal's callbacks
        // still appear in the log through appearance forwarding and the expectations match the
        // plain full-screen case.
        if (c.inNavigation) presented = NavigationController::make(modal);
        presented->setModalPresentationStyle(c.style);
        // The controller holds its transitioning delegate weakly, so this local keeps it alive for
        // the whole case; it is made in every case but installed only when withTransition is set.
        auto transition = std::make_shared<RecordingTransition>(log);
        if (c.withTransition) presented->setTransitioningDelegate(transition);

        bool completed = false;
        host->present(presented, true, [&] { completed = true; });
        EXPECT_EQ(take(log), c.presentNow);
        EXPECT_TRUE(presented->isBeingPresented());
        EXPECT_FALSE(completed);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(take(log), c.presentLater);
        EXPECT_TRUE(completed);
        EXPECT_FALSE(presented->isBeingPresented());
        // The host's view stays in a window only for the kept styles, while modal's view is in the
        // window in every case, also when nested in a navigation controller.
        EXPECT_EQ(host->view()->window() != nullptr, c.presenterViewStays);
        EXPECT_EQ(modal->view()->window(), window);
        EXPECT_EQ(Application::shared()->topViewController(), modal);

        completed = false;
        modal->dismiss(true, [&] { completed = true; });  // from the presented side (or its navigation child)
        EXPECT_EQ(take(log), c.dismissNow);
        // The presenter's link is cleared inside the dismiss call, while isBeingDismissed stays
        // true until the run loop turns.
        EXPECT_EQ(host->presentedViewController(), nullptr);
        EXPECT_TRUE(presented->isBeingDismissed());
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(take(log), c.dismissLater);
        EXPECT_TRUE(completed);
        EXPECT_FALSE(presented->isBeingDismissed());
        EXPECT_EQ(host->view()->window(), window);
        EXPECT_EQ(modal->view()->window(), nullptr);
        // The host ends Appeared in every case: after full screen through its own callbacks, after
        // the kept styles because it never left that state, and in the custom case through the
        // presentation controller's begin and end calls.
        EXPECT_EQ(host->appearanceState(), ViewController::AppearanceState::Appeared);
        EXPECT_EQ(Application::shared()->topViewController(), host);
    }
}

TEST(ViewControllerTest, PresentingWhilePresentingIsRefusedAndADismissalDuringThePresentationEndsItFirst) {
    velotra::testing::LogCapture captured;
    auto log = std::make_shared<Log>();
    auto host = std::make_shared<RecordingController>("host", log);
    auto first = std::make_shared<RecordingController>("first", log);
    auto second = std::make_shared<RecordingController>("second", log);
    // first's presentation has not finished, so host is still in a transition and the next present
    // is refused with exactly one logged line.
    host->present(first, false);
    host->present(second, false);
    EXPECT_EQ(captured.count("Refused to present"), 1u);
    EXPECT_EQ(host->presentedViewController(), first);

    // Discards whatever the two present calls logged so far, so the next expectation shows only
    // what the dismissal does.
    take(log);
    // Dismissing before the run loop turns first ends the pending presentation at once
    // (first.didAppear), then starts the dismissal (first.willDisappear); the matching
    // didDisappear waits for the run loop.
    host->dismiss(false);  // before the presentation finished
    EXPECT_EQ(take(log), (Log{"first.didAppear", "first.willDisappear"}));
    host->present(second, false);  // the dismissal is still running
    EXPECT_EQ(captured.count("Refused to present"), 2u);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(take(log), (Log{"first.didDisappear"}));
    // With the dismissal finished, present is accepted and presentedViewController reports second
    // at once, before any run loop turn.
    host->present(second, false);
    EXPECT_EQ(host->presentedViewController(), second);
}

TEST(ViewControllerTest, ContainersForwardAppearanceToTheChildTheyShow) {
    auto log = std::make_shared<Log>();
    auto window = std::make_shared<Window>();
    auto tabs = std::make_shared<TabBarController>();
    auto a = std::make_shared<RecordingController>("a", log);
    auto b = std::make_shared<RecordingController>("b", log);
    auto pushed = std::make_shared<RecordingController>("pushed", log);
    auto nav = NavigationController::make(b);
    // The tab bar starts on index 0, so only a loads and appears when the window shows; b inside
    // the navigation controller stays unloaded until its tab is chosen.
    tabs->setViewControllers({a, nav});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_EQ(take(log), (Log{"a.load", "a.willAppear", "a.didAppear"}));

    tabs->setSelectedIndex(1);
    // Switching tabs logs everything inside the call: a's willDisappear, b's load and willAppear,
    // then the two did callbacks in the same order.
    EXPECT_EQ(take(log), (Log{"a.willDisappear", "b.load", "b.willAppear", "a.didDisappear", "b.didAppear"}));
    nav->pushViewController(pushed, false);
    EXPECT_EQ(take(log), (Log{"b.willDisappear", "pushed.load", "pushed.willAppear", "b.didDisappear",
                              "pushed.didAppear"}));
    EXPECT_EQ(pushed->navigationController(), nav);
    EXPECT_EQ(pushed->tabBarController(), tabs);
    EXPECT_EQ(Application::shared()->topViewController(), pushed);

    // A modal screen on the navigation controller is its visible controller.
    auto modal = std::make_shared<RecordingController>("modal", log);
    // pushed asks to present; nav reports modal as its presented controller, and
    // visibleViewController and topViewController switch to modal before the run loop turns, while
    // modal's Appeared state comes only after it.
    pushed->present(modal, false);
    EXPECT_EQ(nav->presentedViewController(), modal);  // the top of the chain presents
    EXPECT_EQ(nav->visibleViewController(), modal);
    EXPECT_EQ(Application::shared()->topViewController(), modal);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(modal->appearanceState(), ViewController::AppearanceState::Appeared);
}

// A screen presented in a window smaller than the device's screen is laid out
// at the window's size, children of a container controller included.
TEST(ViewControllerTest, APresentedScreenTakesItsWindowsBoundsNotTheDevicesScreen) {
    // The device screen is 390x844 at scale 3 but the window is 375x812, so a frame of 375x812
    // shows the presentation used the window and not the screen.
    Services::device()->setMainScreen(ScreenFacts{390, 844, 3.0});
    auto window = std::make_shared<Window>(Rect::make(0, 0, 375, 812));
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto page = std::make_shared<ViewController>();
    auto navigation = NavigationController::make(page);
    navigation->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    root->present(navigation, false);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(navigation->view()->frame(), Rect::make(0, 0, 375, 812));
    EXPECT_EQ(page->view()->frame(), Rect::make(0, 0, 375, 812));
    EXPECT_EQ(page->view()->window(), window);

    // Views loaded outside a presentation still start at the screen's size.
    EXPECT_EQ(std::make_shared<ViewController>()->view()->frame(), Rect::make(0, 0, 390, 844));
    // Clears the main screen set above so later tests see the default again.
    Services::device()->setMainScreen(std::nullopt);
}

// Every presentation style makes the presented view at its window's size
// (what viewDidLoad sees, before it appears), and a presented screen follows
// its window when the window is resized later.
TEST(ViewControllerTest, APresentedViewIsMadeAtItsWindowsSizeAndFollowsItsResizes) {
    // Records the view's size as seen in viewDidLoad, before the view appears.
    struct SizeAtLoad : ViewController {
        Size loaded;
        void viewDidLoad() override { loaded = view()->frame().size; }
    };
    Services::device()->setMainScreen(ScreenFacts{390, 844, 3.0});
    for (auto style : {ModalPresentationStyle::FullScreen, ModalPresentationStyle::OverFullScreen,
                       ModalPresentationStyle::Custom}) {
        SCOPED_TRACE(static_cast<int>(style));
        auto window = std::make_shared<Window>(Rect::make(0, 0, 375, 812));
        auto root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auto screen = std::make_shared<SizeAtLoad>();
        screen->setModalPresentationStyle(style);
        root->present(screen, false);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(screen->loaded, (Size{375, 812}));
        // A second screen over the first checks that nested presentations also follow the window's
        // resize.
        auto over = std::make_shared<ViewController>();  // a second screen, over the first
        over->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        screen->present(over, false);
        RunLoop::main().runUntilIdle();

        // After growing the window to 430x932, layoutIfNeeded must bring both presented views and
        // the presentation controller's container view to the new size.
        window->setFrame(Rect::make(0, 0, 430, 932));
        window->layoutIfNeeded();
        EXPECT_EQ(screen->view()->frame(), Rect::make(0, 0, 430, 932));
        EXPECT_EQ(over->view()->frame(), Rect::make(0, 0, 430, 932));
        EXPECT_EQ(screen->presentationController()->containerView()->frame(), Rect::make(0, 0, 430, 932));
        // root's dismiss also dismisses over, which screen presents in turn.
        root->dismiss(false);
        RunLoop::main().runUntilIdle();
    }
    Services::device()->setMainScreen(std::nullopt);
}

// The navigation bar shows the top controller's custom bar views where a tap
// through the window reaches them, and lets every other touch through to the
// content under it.
TEST(ViewControllerTest, TheNavigationBarShowsTheTopControllersBarViewsAndPassesOtherTouches) {
    velotra::testing::installManualClock();
    auto window = std::make_shared<Window>(Rect::make(0, 0, 400, 800));
    // A top safe-area inset of 40 makes the bar 84 tall (40 plus 44); buttons are centred in the
    // 44-point band, so back at height 24 sits at y 50 (40 plus 10) and done at height 30 at y 47
    // (40 plus 7).
    window->setSafeAreaInsets(EdgeInsets{40, 0, 0, 0});
    auto first = std::make_shared<ViewController>();
    auto back = std::make_shared<Button>();
    back->setFrame(Rect::make(0, 0, 24, 24));
    int backTaps = 0;
    back->addAction("back", [&](Control&) { ++backTaps; }, ControlEvent::TouchUpInside);
    first->navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(back));
    auto done = std::make_shared<Button>();
    // done has no frame, so its 50x30 size comes only from these constraints, while share and back
    // are placed by their frames.
    done->setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutConstraint::activate({done->widthAnchor().constraintEqualToConstant(50),
                                done->heightAnchor().constraintEqualToConstant(30)});
    auto share = std::make_shared<Button>(Rect::make(0, 0, 24, 24));  // placed by its frame
    first->navigationItem().rightBarButtonItems = {BarButtonItem::withCustomView(share),
                                                   BarButtonItem::withCustomView(done)};
    auto nav = NavigationController::make(first);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();

    ASSERT_TRUE(nav->navigationBar());
    EXPECT_EQ(nav->navigationBar()->frame(), Rect::make(0, 0, 400, 84));
    EXPECT_EQ(back->convertRectTo(back->bounds(), nullptr), Rect::make(8, 50, 24, 24));
    // Right items pack from the trailing edge with 8-point gaps: share at 400-8-24 = 368, done at
    // 368-8-50 = 310; at width 300 these become 268 and 210.
    EXPECT_EQ(share->convertRectTo(share->bounds(), nullptr), Rect::make(368, 50, 24, 24));
    EXPECT_EQ(done->convertRectTo(done->bounds(), nullptr), Rect::make(310, 47, 50, 30));
    // (20,62) lies inside back's window rect (8 to 32 by 50 to 74), so the hit test reaches it
    // through the bar.
    EXPECT_EQ(window->hitTest(Point{20, 62}), back);
    EXPECT_EQ(window->hitTest(Point{200, 62}), first->view()) << "the bar takes no touch itself";
    window->tap(Point{20, 62});
    EXPECT_EQ(backTaps, 1);

    // A narrower window: the right items stay at the trailing edge.
    window->setFrame(Rect::make(0, 0, 300, 800));
    window->layoutIfNeeded();
    EXPECT_EQ(share->convertRectTo(share->bounds(), nullptr), Rect::make(268, 50, 24, 24));
    EXPECT_EQ(done->convertRectTo(done->bounds(), nullptr), Rect::make(210, 47, 50, 30));

    auto second = std::make_shared<ViewController>();
    nav->pushViewController(second, false);
    window->layoutIfNeeded();
    // Pushing second replaces the bar's items with second's, taking back out of the view tree.
    EXPECT_EQ(back->superview(), nullptr) << "the bar shows the new top controller's items";
    nav->setNavigationBarHidden(true);
    window->layoutIfNeeded();
    EXPECT_TRUE(nav->navigationBar()->isHidden());
}
