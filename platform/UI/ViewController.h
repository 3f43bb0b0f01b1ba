#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Geometry.h>
#include <velotra/platform/UI/NavigationItem.h>
#include <velotra/platform/UI/PresentationController.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velotra::platform {

class NavigationController;
class TabBarController;
class View;
class Window;

/// How a controller is presented modally (the phone's numbering).
enum class ModalPresentationStyle {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    Custom = 4,
    OverFullScreen = 5,
    OverCurrentContext = 6,
    /// The default: a page sheet.
    Automatic = -2,
};

enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };

/// Interface orientations, combinable with |.
enum class InterfaceOrientationMask : std::uint32_t {
    Portrait = 1u << 1,
    PortraitUpsideDown = 1u << 2,
    LandscapeRight = 1u << 3,
    LandscapeLeft = 1u << 4,
    Landscape = (1u << 3) | (1u << 4),
    AllButUpsideDown = (1u << 1) | (1u << 3) | (1u << 4),
    All = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
};

enum class StatusBarStyle { Default = 0, LightContent = 1, DarkContent = 3 };

/// A headless view controller. Its view loads lazily (loadView, then
/// viewDidLoad, once). Appearance callbacks follow the phone's rules:
///
/// - a controller whose view enters a shown window appears; leaving it, it
///   disappears; a container forwards its own appearance to the children it
///   shows (a navigation controller to its top controller);
/// - a full-screen presentation makes the presenter disappear and takes its
///   view out of the window until the dismissal; page sheets, form sheets,
///   over-full-screen, over-current-context and custom presentations keep it
///   (no callbacks to it);
/// - custom presentations with a transitioning delegate get its presentation
///   controller, whose hooks run in order with a coordinator for alongside
///   animations.
///
/// A controller presents at most one other at a time; presenting while
/// presenting (or while a dismissal runs) is refused with a log line. Present
/// and dismiss complete on a later run-loop turn, never inside the call
/// (the "did" callbacks and completions run then); isBeingPresented and
/// isBeingDismissed hold until then. Each presentation is recorded in the
/// history of the controller asked to present. Controllers have identity
/// (std::shared_ptr) and are made and used on the main thread only.
class VELOTRAPLATFORM_EXPORT ViewController : public std::enable_shared_from_this<ViewController> {
public:
    /// One presentation made by this controller.
    /// One entry of presentationHistory(). The controller is held weakly: the
    /// history keeps no dismissed screen (and what it owns) alive.
    struct Presentation {
        std::weak_ptr<ViewController> viewController;
        bool animated = false;
    };
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // MARK: View

    /// The view, loaded on first use (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    /// Replaces the view (no viewDidLoad).
    void setView(const std::shared_ptr<View>& view);

    /// Makes the view; the default makes a plain view of the screen's size.
    /// An override calls setView.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    /// Around every layout pass of the view.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    /// viewWillTransitionToSize:withTransitionCoordinator: — the default
    /// forwards to the children and the presented controller.
    virtual void viewWillTransitionToSize(Size size, const std::shared_ptr<TransitionCoordinator>& coordinator);

    /// beginAppearanceTransition:animated: / endAppearanceTransition — drive
    /// the appearance callbacks by hand (a presentation controller does for
    /// its presenter). A begin towards the state the controller is already in
    /// or heading to does nothing.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const { return appearance_; }
    /// Whether appearance is forwarded to the children (appearanceChildren).
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    /// The children that hear this controller's appearance: all of them by
    /// default; containers name the ones they show.
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return children_; }

    // MARK: Presentation

    /// presentViewController:animated:completion:
    /// Presents `controller` modally. The controller that actually presents
    /// is the top of this one's parent chain (for current-context styles the
    /// first one up that defines the presentation context). Refused (logged,
    /// nothing changes, no completion) when `controller` is null or this
    /// controller, when the presenter already presents another or is in a
    /// transition, or when `controller` is already presented or a child.
    virtual void present(const std::shared_ptr<ViewController>& controller, bool animated,
                         std::function<void()> completion = {});

    /// dismissViewControllerAnimated:completion:
    /// Dismisses the controller this one (or an ancestor) presents, with any
    /// it presents in turn; called on a presented controller that presents
    /// nothing, it asks its presenter to dismiss it. The presenter's
    /// presentedViewController is cleared at once; the "did" callbacks and
    /// the completion run on a later turn. With nothing to dismiss the
    /// completion still runs on a later turn. A presentation still in progress
    /// ends at once (its "did" callbacks run) before the dismissal starts;
    /// while a dismissal is in progress the call is refused with a log line.
    virtual void dismiss(bool animated, std::function<void()> completion = {});

    /// The controller presented by this one or its nearest ancestor that presents one.
    std::shared_ptr<ViewController> presentedViewController() const;
    /// The controller that presents this one or its nearest presented ancestor.
    std::shared_ptr<ViewController> presentingViewController() const;
    /// Every presentation this controller made, oldest first (dismissed ones
    /// included, their controllers weakly).
    const std::vector<Presentation>& presentationHistory() const { return history_; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
    /// Held weakly, as on the phone: the presenting object keeps it.
    void setTransitioningDelegate(const std::weak_ptr<TransitioningDelegate>& delegate) { transitioningDelegate_ = delegate; }
    std::shared_ptr<TransitioningDelegate> transitioningDelegate() const { return transitioningDelegate_.lock(); }
    bool definesPresentationContext() const { return definesPresentationContext_; }
    void setDefinesPresentationContext(bool defines) { definesPresentationContext_ = defines; }
    /// The presentation controller of this controller's current (or last) presentation.
    std::shared_ptr<PresentationController> presentationController() const { return presentationController_; }
    /// The coordinator of a transition in progress, else null.
    std::shared_ptr<TransitionCoordinator> transitionCoordinator() const { return coordinator_; }

    // MARK: Containment

    /// addChildViewController: — calls willMoveToParent on the child; the
    /// caller places its view and then calls didMoveToParent.
    void addChild(const std::shared_ptr<ViewController>& child);
    /// removeFromParentViewController — calls didMoveToParent(null).
    void removeFromParent();
    virtual void willMoveToParent(const std::shared_ptr<ViewController>& /*parent*/) {}
    virtual void didMoveToParent(const std::shared_ptr<ViewController>& /*parent*/) {}
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    /// The nearest navigation / tab bar controller up the parent chain.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // MARK: Items and preferences

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    NavigationItem& navigationItem() { return navigationItem_; }

    virtual InterfaceOrientationMask supportedInterfaceOrientations() const {
        return InterfaceOrientationMask::AllButUpsideDown;
    }
    virtual bool shouldAutorotate() const { return true; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    bool modalPresentationCapturesStatusBarAppearance() const { return capturesStatusBar_; }
    void setModalPresentationCapturesStatusBarAppearance(bool captures) { capturesStatusBar_ = captures; }
    /// setNeedsStatusBarAppearanceUpdate — recorded: counted, nothing drawn.
    void setNeedsStatusBarAppearanceUpdate() { ++statusBarUpdates_; }
    int statusBarAppearanceUpdateCount() const { return statusBarUpdates_; }

protected:
    /// Containers: moves a child's view in or out of this controller's view
    /// with the appearance callbacks when this controller is shown.
    void transitionChildren(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                            bool animated);
    /// Containers: puts the children in this order (controllers not among them keep their place after).
    void reorderChildren(const std::vector<std::shared_ptr<ViewController>>& order);

private:
    friend class View;
    friend class Window;
    void rootViewMovedToWindow(const std::shared_ptr<Window>& window);
    void windowVisibilityChanged(bool visible);
    std::shared_ptr<ViewController> presenterFor(ModalPresentationStyle style);
    void finishPresentation();
    /// The presentations made by this controller, its children and the
    /// controllers they present take `window`'s new size: each container
    /// covers the window again (or its context's view) and its presented
    /// view takes the presentation controller's frame in it.
    void followWindowSize(const Window& window);

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;

    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::vector<Presentation> history_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool inTransition_ = false;  // as the presenter
    std::function<void()> pendingPresentationEnd_;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::Automatic;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    std::weak_ptr<TransitioningDelegate> transitioningDelegate_;
    bool definesPresentationContext_ = false;
    std::shared_ptr<PresentationController> presentationController_;
    std::shared_ptr<TransitionCoordinator> coordinator_;

    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;

    std::string title_;
    NavigationItem navigationItem_;
    bool capturesStatusBar_ = false;
    int statusBarUpdates_ = 0;
};

}  // namespace velotra::platform
