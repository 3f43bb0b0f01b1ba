#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/View.h>

#include <memory>
#include <vector>

namespace velotra::platform {

class PanGestureRecognizer;
class ViewController;

/// A window: the top of a view tree, with a root view controller and the
/// screen's safe-area insets. A window starts hidden; makeKeyAndVisible shows
/// it and makes it the application's key window. Main thread only.
class VELOTRAPLATFORM_EXPORT Window : public View {
public:
    Window();
    explicit Window(Rect frame);
    ~Window() override;

    /// setRootViewController: — its view fills the window; the former root's
    /// view leaves it. While the window shows, the new root appears and the
    /// former one disappears.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);
    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }

    /// Shows the window and makes it the application's key window.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    /// The insets of the screen's unsafe edges (status bar, notch, home indicator).
    EdgeInsets windowSafeAreaInsets() const { return safeAreaInsets_; }
    void setSafeAreaInsets(const EdgeInsets& insets);

    // MARK: Touch input

    /// A tap at `point` (window coordinates), as the system delivers it. The
    /// deepest view that the hit test finds is hit; from there up, the first
    /// tap recogniser that is enabled and whose delegate does not refuse the
    /// touch wins and only it fires, together with those its or their
    /// delegates allow to recognise simultaneously. A view on the way that
    /// handles taps itself (an enabled control) takes the tap when no
    /// recogniser below it did. Answers whether anything took the tap.
    bool tap(Point point);

    /// A pan, as the system delivers it: the touch goes down at `point`, moves
    /// (movePan, once per point over time) and lifts (endPan, with the touch's
    /// release velocity in points per second). Who takes it is fixed by where
    /// it went down and the direction of its first movement: from the view
    /// the hit test finds at `point` up, every enabled pan recogniser whose
    /// delegate accepts the touch may take it; at the first movement the
    /// first of them whose own rule and delegate let it begin takes the pan
    /// (one that refuses fails and the next is asked). Every other one further
    /// up that chain (its own view's included) takes the pan too when the
    /// taker's delegate or its own answers that the two may recognise
    /// simultaneously and it may begin. Each hears every step from the first
    /// movement on, the taker first, then the others from the hit view up; a
    /// touch that lifts where it went down is no pan. A pan still in progress
    /// is cancelled first. Answers whether any recogniser may take the pan.
    bool beginPan(Point point);
    /// The touch of the pan in progress moved to `point` (nothing without one,
    /// or when a coordinate is not finite). Answers whether a recogniser has
    /// taken the pan.
    bool movePan(Point point);
    /// The touch of the pan in progress lifted at `point` (nothing without one,
    /// or when a coordinate of the point or the velocity is not finite: the
    /// pan goes on until a lift that is, or the next pan, cancels it).
    void endPan(Point point, Point velocity);

    /// Whether a layout pass is queued for the next run-loop turn.
    bool isLayoutScheduled() const { return layoutScheduled_; }

    /// The root controller's view fills the window, and every presented
    /// screen follows the window's size (ViewController: a presentation's
    /// container and its presented view).
    void layoutSubviews() override;

private:
    friend class View;
    void scheduleLayout();
    void visibilityChanged();

    std::shared_ptr<ViewController> rootViewController_;
    /// At the first movement: who takes the pan, then reports began to them.
    void recognizePan(Point point);

    // The recognisers that accepted the touch of a pan not yet moved, from the hit view up.
    std::vector<std::shared_ptr<PanGestureRecognizer>> panCandidates_;
    Point panStart_;
    std::vector<std::shared_ptr<PanGestureRecognizer>> pans_;  // the pan in progress: its taker first
    EdgeInsets safeAreaInsets_;
    bool layoutScheduled_ = false;
};

}  // namespace velotra::platform
