/*
 * Drives a screen under test in a real window on a manual clock. The constructor installs the
 * clock and a test web engine factory, makes the window key with a root controller, and settles.
 * Each tap, alert pick, or move to the background or foreground goes through the window or
 * application and is then settled: the main run loop runs until idle and the window lays out, so
 * assertions see the state after posted work. Drags differ: they lay out after each move without
 * draining the run loop, and keep the pan's window and last point so endDrag can finish the pan
 * later.
 */
#include <velotra/testing/ScreenHarness.h>

#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/AlertController.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/platform/Web/WebEngine.h>
#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

namespace velotra::testing {

using namespace velotra::platform;

namespace {

// The first line of a view's description: its class, frame and content.
std::string name(const std::shared_ptr<View>& view) {
    // Only the first line of the description is kept, so failure messages stay on one line.
    if (!view) return "nothing";
    std::string text = view->description();
    return text.substr(0, text.find('\n'));
}

// Walks up from the hit view, so a hit on any subview of view counts as hitting view; a null hit
// is never inside.
bool isInside(const std::shared_ptr<View>& hit, const std::shared_ptr<View>& view) {
    for (auto v = hit; v; v = v->superview())
        if (v == view) return true;
    return false;
}

Point centre(const View& view) {
    Rect b = view.bounds();
    return Point{b.midX(), b.midY()};
}

}  // namespace

ScreenHarness::ScreenHarness(Rect windowFrame)
    : clock(installManualClock()),
      window(std::make_shared<Window>(windowFrame)),
      root(std::make_shared<ViewController>()) {
    // The factory is set before the root is shown and settled, so web views in the screen get a
    // TestWebEngine.
    WebEngineTestAccess::setDefaultFactory([] { return std::make_shared<TestWebEngine>(); });
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    settle();
}

ScreenHarness::~ScreenHarness() = default;

void ScreenHarness::present(const std::shared_ptr<ViewController>& controller, bool animated) {
    root->present(controller, animated);
    settle();
}

void ScreenHarness::settle() {
    RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
}

void ScreenHarness::advance(double seconds) {
    advanceSeconds(seconds);
    window->layoutIfNeeded();
}

// Taps the centre of the view's bounds, in the view's own coordinates.
bool ScreenHarness::tap(const std::shared_ptr<View>& view) {
    if (!view) {
        ADD_FAILURE() << "tap on a null view";
        return false;
    }
    return tap(view, centre(*view));
}

bool ScreenHarness::tap(const std::shared_ptr<View>& view, Point point) {
    auto target = view ? view->window() : nullptr;
    if (!target) {
        ADD_FAILURE() << "tap on " << name(view) << ", which is in no window";
        return false;
    }
    // The point is converted to window coordinates and hit-tested first, so a tap on a covered
    // view fails the test instead of reaching whatever lies on top.
    Point inWindow = view->convertPointTo(point, target.get());
    auto hit = target->hitTest(inWindow);
    if (!isInside(hit, view)) {
        ADD_FAILURE() << "tap on " << name(view) << " at (" << point.x << ", " << point.y << ") hit "
                      << name(hit) << " instead";
        return false;
    }
    // Returns whether the window took the tap; the screen is settled either way.
    bool taken = target->tap(inWindow);
    settle();
    return taken;
}

bool ScreenHarness::drag(const std::shared_ptr<View>& view, const std::vector<Point>& translations) {
    auto target = view ? view->window() : nullptr;
    if (!target) {
        ADD_FAILURE() << "drag on " << name(view) << ", which is in no window";
        return false;
    }
    // The pan starts at the view's centre, and each translation is relative to that start, not to
    // the previous move. For translations (0,-50) and (0,-100), the touch ends 100 points above
    // the centre.
    panStart_ = view->convertPointTo(centre(*view), target.get());
    panAt_ = panStart_;
    panWindow_ = target;
    bool taken = target->beginPan(panStart_);
    // A pan the window did not take sends no moves.
    if (!taken) return false;
    for (const auto& t : translations) {
        panAt_ = Point{panStart_.x + t.x, panStart_.y + t.y};
        taken = target->movePan(panAt_);
        target->layoutIfNeeded();
    }
    // The result is whether the last move was taken, or whether the pan began when there are no
    // translations.
    return taken;
}

bool ScreenHarness::dragContent(const std::shared_ptr<View>& scrollView, const std::vector<Point>& offsets) {
    // A null scroll view goes through drag, so the failure is reported the same way.
    if (!scrollView) return drag(scrollView, {});
    // The content follows the touch: an offset further down is a touch moved up.
    Point start = scrollView->bounds().origin;
    std::vector<Point> translations;
    // Offsets are negated around the bounds origin: from origin (0,0), content offset (0,200)
    // becomes touch translation (0,-200).
    for (const auto& o : offsets) translations.push_back(Point{start.x - o.x, start.y - o.y});
    return drag(scrollView, translations);
}

// Ends the pan begun by the last drag at its last point; does nothing once that window is gone.
void ScreenHarness::endDrag(Point velocity) {
    auto target = panWindow_.lock();
    if (!target) return;
    target->endPan(panAt_, velocity);
    target->layoutIfNeeded();
}

void ScreenHarness::pickAlertAction(const std::shared_ptr<AlertController>& alert, std::size_t index) {
    if (!alert) {
        ADD_FAILURE() << "no alert to pick an action of";
        return;
    }
    const auto& actions = alert->actions();
    // An index past the actions, or a disabled action, is ignored without adding a failure.
    if (index >= actions.size() || !actions[index].enabled) return;
    auto handler = actions[index].handler;
    auto run = [handler] {
        if (handler) handler();
    };
    // A presented alert is dismissed and its handler runs as the dismissal's completion; an alert
    // that was never presented has its handler posted to the main loop. settle follows either way.
    if (alert->presentingViewController())
        alert->dismiss(true, run);
    else
        RunLoop::main().post(run);
    settle();
}

void ScreenHarness::enterBackground() {
    ApplicationTestAccess::enterBackground(*Application::shared());
    settle();
}

void ScreenHarness::enterForeground() {
    ApplicationTestAccess::enterForeground(*Application::shared());
    settle();
}

std::string ScreenHarness::describe() const {
    return window->description();
}

std::shared_ptr<TestWebEngine> ScreenHarness::webEngine(const std::shared_ptr<WebView>& webView) {
    return TestWebEngine::of(webView);
}

}  // namespace velotra::testing
