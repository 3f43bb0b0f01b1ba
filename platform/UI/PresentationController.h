#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Geometry.h>

#include <functional>
#include <memory>
#include <vector>

namespace velotra::platform {

class View;
class ViewController;
enum class ModalPresentationStyle;

/// What runs beside a presentation, dismissal or size change: alongside
/// animations run (inside View::animate with the transition's duration) right
/// after the transition begins; their completions run when it ends, on a
/// later run-loop turn.
class VELOTRAPLATFORM_EXPORT TransitionCoordinator {
public:
    using Block = std::function<void(TransitionCoordinator&)>;

    TransitionCoordinator(bool animated, double duration, std::shared_ptr<View> containerView);

    /// animateAlongsideTransition:completion: — answers true when the block
    /// will run (false once the transition's animations have already run).
    bool animateAlongside(Block animation, Block completion = {});

    bool isAnimated() const { return animated_; }
    double transitionDuration() const { return duration_; }
    bool isCancelled() const { return false; }
    std::shared_ptr<View> containerView() const { return container_; }

    /// Runs the alongside animations (once); then completions at complete().
    void runAnimations();
    void complete();

private:
    bool animated_;
    double duration_;
    std::shared_ptr<View> container_;
    std::vector<Block> animations_;
    std::vector<Block> completions_;
    bool animationsRan_ = false;
    bool completed_ = false;
};

/// Manages one modal presentation: the container view that holds the
/// presented controller's view, and hooks called in order: presentation will
/// begin, did end, dismissal will begin, did end. Subclass it for custom
/// presentations (returned by a transitioning delegate). Main thread only.
class VELOTRAPLATFORM_EXPORT PresentationController : public std::enable_shared_from_this<PresentationController> {
public:
    /// initWithPresentedViewController:presentingViewController: — both held weakly.
    PresentationController(const std::shared_ptr<ViewController>& presented,
                           const std::shared_ptr<ViewController>& presenting);
    virtual ~PresentationController() = default;
    PresentationController(const PresentationController&) = delete;
    PresentationController& operator=(const PresentationController&) = delete;

    std::shared_ptr<ViewController> presentedViewController() const { return presented_.lock(); }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    /// The view that holds the presented view during the presentation.
    std::shared_ptr<View> containerView() const { return container_; }
    /// The presented controller's view.
    std::shared_ptr<View> presentedView() const;

    /// Whether the presenting controller's view leaves the window once the
    /// presentation ends (and it disappears): true for full-screen
    /// presentations; false by default for custom ones.
    virtual bool shouldRemovePresentersView() const;
    /// The presented view's frame: the container's bounds.
    virtual Rect frameOfPresentedViewInContainerView() const;

    virtual void presentationTransitionWillBegin() {}
    virtual void presentationTransitionDidEnd(bool /*completed*/) {}
    virtual void dismissalTransitionWillBegin() {}
    virtual void dismissalTransitionDidEnd(bool /*completed*/) {}

private:
    friend class ViewController;
    std::weak_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<View> container_;
    bool fullScreen_ = false;
    // Where the presenter's view stood when it left the window.
    std::weak_ptr<View> presenterSuperview_;
    std::size_t presenterIndex_ = 0;
    bool presenterRemoved_ = false;
};

/// The transitioning delegate of a custom presentation. Optional operations.
class VELOTRAPLATFORM_EXPORT TransitioningDelegate {
public:
    virtual ~TransitioningDelegate() = default;
    /// presentationControllerForPresentedViewController:presentingViewController:sourceViewController:
    /// Null: the default presentation controller.
    virtual std::shared_ptr<PresentationController> presentationController(
        const std::shared_ptr<ViewController>& /*presented*/, const std::shared_ptr<ViewController>& /*presenting*/,
        const std::shared_ptr<ViewController>& /*source*/) {
        return nullptr;
    }
};

}  // namespace velotra::platform
