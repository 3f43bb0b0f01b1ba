#pragma once

// The harness every screen test stands on: a key, visible window (375 x 812
// unless given) with a plain root controller, the manual clock, and the test
// web engine for every new web view. Input goes in as the system would
// deliver it, through the window and its hit test.
//
// A new screen test holds one (or derives its fixture from it), puts its
// screen on `root` and drives it as a user would:
//
//     struct ScreenTest : ::testing::Test, velotra::testing::ScreenHarness {};
//
//     TEST_F(ScreenTest, CloseButtonDismisses) {
//         auto screen = std::make_shared<MyScreen>();
//         present(screen);              // over the root; run loop and layout settled
//         tap(screen->closeButton());   // a miss fails the test, naming the view hit
//         advance(0.3);                 // the clock and the main queue move on
//         EXPECT_EQ(root->presentedViewController(), nullptr);
//     }
//
// describe() prints the window's view tree when an assertion needs a look.
// Everything the harness installs is undone by the process reset after the test.

#include <velotra/platform/Foundation/Geometry.h>
#include <velotra/platform/RunLoop/Clock.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>
#include <velotra/testing/TestWebEngine.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velotra::platform {
class AlertController;
class WebView;
}  // namespace velotra::platform

namespace velotra::testing {

class ScreenHarness {
public:
    explicit ScreenHarness(platform::Rect windowFrame = platform::Rect::make(0, 0, 375, 812));
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    std::shared_ptr<platform::ManualClock> clock;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ViewController> root;

    /// Presents `controller` over the root (in its own presentation style),
    /// lets the presentation complete and lays the window out.
    void present(const std::shared_ptr<platform::ViewController>& controller, bool animated = false);
    /// Runs the queued main-queue work and lays the window out.
    void settle();
    /// Moves the clock by `seconds`, firing due timers in order, then settles.
    void advance(double seconds);

    /// A tap at the centre of `view` (or at `point` in its coordinates),
    /// delivered to the window. When the hit test finds a view that is
    /// neither `view` nor inside it (or none), the tap is not delivered and
    /// the test fails, naming the view that was hit. Answers whether the tap
    /// was delivered and taken.
    bool tap(const std::shared_ptr<platform::View>& view);
    bool tap(const std::shared_ptr<platform::View>& view, platform::Point point);

    /// A pan that goes down at the centre of `view` and moves through
    /// `translations` (from where it went down), one step each, laying the
    /// window out after each; it stays in progress until endDrag. Answers
    /// whether a pan recogniser took it (with no step: whether one may, once
    /// the touch moves; the first step's direction decides who takes it).
    bool drag(const std::shared_ptr<platform::View>& view, const std::vector<platform::Point>& translations);
    /// The same for a scroll view, given the content offsets to drag through.
    bool dragContent(const std::shared_ptr<platform::View>& scrollView, const std::vector<platform::Point>& offsets);
    /// Lifts the pan in progress where it is, with the touch's release
    /// `velocity` (points per second: a flick up is a negative y; the content
    /// of a scroll view then moves on the other way), and lays the window out.
    void endDrag(platform::Point velocity = {});

    /// The user picks action `index` of `alert` (nothing when it is out of
    /// range or disabled): the alert dismisses itself and the handler runs
    /// when the dismissal completes. Then settles.
    void pickAlertAction(const std::shared_ptr<platform::AlertController>& alert, std::size_t index);

    /// The application goes to the background / comes back, with the
    /// notifications in the phone's order. Then settles.
    void enterBackground();
    void enterForeground();

    /// The window's view tree as indented text.
    std::string describe() const;

    /// The test engine behind `webView` (null when it has another).
    static std::shared_ptr<TestWebEngine> webEngine(const std::shared_ptr<platform::WebView>& webView);

private:
    std::weak_ptr<platform::Window> panWindow_;  // where the pan in progress goes
    platform::Point panStart_;
    platform::Point panAt_;
};

}  // namespace velotra::testing
