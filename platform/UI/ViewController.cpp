/*
 * Loads a controller's view lazily, drives its appearance callbacks, presents and dismisses
 * controllers modally, and manages child controllers. view() loads on first use through loadView,
 * which sizes the root view to a presentation's container while one is loading, else to the
 * device's main screen. present() links presenter and presented, builds a PresentationController
 * and a container view, starts the appearance transitions at once and posts the finishing step to
 * the main run loop. dismiss() first forces any pending presentation end, then tears down the
 * whole chain of presented controllers on a later turn. The presenter's inTransition_ flag and the
 * presented_/presenting_ links are what refuse overlapping present and dismiss calls.
 */
#include <velotra/platform/UI/ViewController.h>

#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>
#include <velotra/platform/UI/NavigationController.h>
#include <velotra/platform/UI/TabBarController.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

#include <algorithm>
#include <optional>

namespace velotra::platform {
namespace {

// Coordinator duration for animated presentations and dismissals; unanimated ones get 0.
constexpr double kTransitionDuration = 0.3;

// Posts instead of calling now, so the caller sees the completion on a later turn even when there
// was nothing to do; an empty function is dropped.
void complete(std::function<void()> completion) {
    if (completion) RunLoop::main().post(std::move(completion));
}

// These styles present inside the controller that defines the context and size the container to
// that controller's view instead of the whole window.
bool keepsContext(ModalPresentationStyle style) {
    return style == ModalPresentationStyle::CurrentContext || style == ModalPresentationStyle::OverCurrentContext;
}

}  // namespace

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

// MARK: View

std::shared_ptr<View> ViewController::view() {
    // loadingView_ blocks reentry: a loadView that calls view() gets the current, possibly null,
    // view_ rather than recursing.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // A subclass loadView that sets no view falls back to the base one, which always sets a
        // plain view.
        if (!view_) ViewController::loadView();
        loadingView_ = false;
        // Runs after the flag is cleared and view_ is set, so view() inside viewDidLoad returns
        // the loaded view without loading again.
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(const std::shared_ptr<View>& view) {
    // The old view is unlinked only if it still points back here; another controller may have
    // claimed it since.
    if (view_ && view_->viewController_.lock().get() == this) view_->viewController_.reset();
    view_ = view;
    // The view holds its controller weakly while the controller owns the view; the link stays
    // empty unless this controller is owned by a shared_ptr.
    if (view_) view_->viewController_ = weak_from_this();
}

namespace {
// The size views loaded while a presentation loads its screen take: the
// container's (the window's), not the device screen's, so that a container
// controller's children are laid out at the size they will be shown at.
thread_local std::optional<Size> presentationLoadSize;

// Sets the load size for one scope and restores the previous value on exit, so nested
// presentations each see their own size and an exception leaves nothing set.
class PresentationLoadSize {
public:
    explicit PresentationLoadSize(Size size) : previous_(presentationLoadSize) { presentationLoadSize = size; }
    ~PresentationLoadSize() { presentationLoadSize = previous_; }
    PresentationLoadSize(const PresentationLoadSize&) = delete;
    PresentationLoadSize& operator=(const PresentationLoadSize&) = delete;

private:
    std::optional<Size> previous_;
};
}  // namespace

// Example: with no presentation loading and a 390×844 main screen, the root view gets frame
// 0,0,390,844.
void ViewController::loadView() {
    Size size;
    if (presentationLoadSize) {
        size = *presentationLoadSize;
    } else {
        ScreenFacts screen = Services::device()->mainScreen();
        size = Size{screen.width, screen.height};
    }
    setView(std::make_shared<View>(Rect::make(0, 0, size.width, size.height)));
}

void ViewController::viewWillTransitionToSize(Size size, const std::shared_ptr<TransitionCoordinator>& coordinator) {
    // Copied so a child that changes this controller's children during the callback cannot
    // invalidate the loop.
    auto children = children_;
    for (const auto& child : children) child->viewWillTransitionToSize(size, coordinator);
    // Only a controller this one presents directly hears of the size; one presented by an ancestor
    // is left to that ancestor.
    if (presented_ && presented_->presenting_.lock().get() == this)
        presented_->viewWillTransitionToSize(size, coordinator);
}

// MARK: Appearance

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    // Holds a strong reference so callbacks that drop the last outside reference cannot destroy
    // this controller mid-call; null when it is not owned by a shared_ptr.
    auto keep = weak_from_this().lock();
    if (isAppearing) {
        // A second begin in the same direction is ignored, so repeated or forwarded calls give a
        // single viewWillAppear.
        if (appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing) return;
        appearance_ = AppearanceState::Appearing;
        appearanceAnimated_ = animated;
        // Loads the view before viewWillAppear can touch it.
        view();
        viewWillAppear(animated);
    } else {
        if (appearance_ == AppearanceState::Disappeared || appearance_ == AppearanceState::Disappearing) return;
        appearance_ = AppearanceState::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children hear after this controller's own will-callback.
    if (shouldAutomaticallyForwardAppearanceMethods())
        for (const auto& child : appearanceChildren()) child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
    auto keep = weak_from_this().lock();
    // Only a pending begin is completed; an end with nothing pending does nothing and forwards
    // nothing.
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        // appearanceAnimated_ carries the begin's flag, so the did-callback reports the same
        // value.
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    if (shouldAutomaticallyForwardAppearanceMethods())
        for (const auto& child : appearanceChildren()) child->endAppearanceTransition();
}

void ViewController::rootViewMovedToWindow(const std::shared_ptr<Window>& window) {
    // Only controllers at rest follow their view; a transition drives its own callbacks.
    bool shown = window && !window->isHidden();
    // A window counts only when present and not hidden; Appearing and Disappearing are left alone
    // so a running transition is not doubled. The begin/end pair runs at once, unanimated.
    if (shown && appearance_ == AppearanceState::Disappeared) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!shown && appearance_ == AppearanceState::Appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

void ViewController::windowVisibilityChanged(bool visible) {
    // A view that never loaded has nothing to show or hide.
    if (!isViewLoaded()) return;
    rootViewMovedToWindow(visible ? view_->window() : nullptr);
}

// MARK: Presentation

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    // Climbs the parent chain, so a child reports what an ancestor presents; the first controller
    // with a presented_ wins.
    for (auto c = std::const_pointer_cast<ViewController>(shared_from_this()); c; c = c->parent()) {
        if (c->presented_) return c->presented_;
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    for (auto c = std::const_pointer_cast<ViewController>(shared_from_this()); c; c = c->parent()) {
        if (auto p = c->presenting_.lock()) return p;
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presenterFor(ModalPresentationStyle style) {
    auto presenter = shared_from_this();
    // Context styles stop at this or the nearest ancestor with definesPresentationContext_; when
    // none has it, they fall through to the root of the parent chain, like every other style.
    if (keepsContext(style)) {
        for (auto c = presenter; c; c = c->parent())
            if (c->definesPresentationContext_) return c;
    }
    while (auto up = presenter->parent()) presenter = up;
    return presenter;
}

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion) {
    if (!controller || controller.get() == this) {
        log::write("Refused to present: no view controller to present");
        return;
    }
    auto style = controller->presentationStyle_;
    // Automatic resolves to PageSheet before the presenter and frames are chosen.
    if (style == ModalPresentationStyle::Automatic) style = ModalPresentationStyle::PageSheet;
    auto presenter = presenterFor(style);
    // One presentation per presenter: refused while one is shown or a transition is running.
    if (presenter->presented_ || presenter->inTransition_) {
        log::write("Refused to present: the view controller is already presenting another");
        return;
    }
    if (controller->presenting_.lock() || controller->parent() || controller->beingDismissed_) {
        log::write("Refused to present: the view controller is already presented or is a child");
        return;
    }
    auto self = shared_from_this();
    // Recorded on the controller that asked, which may differ from the presenter chosen above.
    history_.push_back(Presentation{controller, animated});
    presenter->presented_ = controller;
    controller->presenting_ = presenter;

    std::shared_ptr<PresentationController> pc;
    // Only Custom consults the transitioning delegate; any other style, or a null result, uses the
    // base PresentationController.
    if (style == ModalPresentationStyle::Custom)
        if (auto delegate = controller->transitioningDelegate())
            pc = delegate->presentationController(controller, presenter, self);
    if (!pc) pc = std::make_shared<PresentationController>(controller, presenter);
    pc->presented_ = controller;
    pc->presenting_ = presenter;
    // Set for FullScreen and CurrentContext; sheets and the Over styles leave it false.
    pc->fullScreen_ = style == ModalPresentationStyle::FullScreen || style == ModalPresentationStyle::CurrentContext;
    controller->presentationController_ = pc;

    // The container covers the window (or the context's view) and holds the presented view.
    auto presenterView = presenter->viewIfLoaded();
    auto window = presenterView ? presenterView->window() : nullptr;
    Rect containerFrame;
    if (window) {
        containerFrame = window->bounds();
        // Context styles cover the presenter's view in window coordinates; without a window the
        // container takes the main screen's size and is never added to a view.
        if (keepsContext(style)) containerFrame = presenterView->convertRectTo(presenterView->bounds(), window.get());
    } else {
        ScreenFacts screen = Services::device()->mainScreen();
        containerFrame = Rect::make(0, 0, screen.width, screen.height);
    }
    pc->container_ = std::make_shared<View>(containerFrame);
    auto coordinator = std::make_shared<TransitionCoordinator>(animated, animated ? kTransitionDuration : 0, pc->container_);
    controller->coordinator_ = coordinator;
    controller->beingPresented_ = true;
    presenter->inTransition_ = true;

    // Read before any view moves; decides whether the presenter's view is taken out and gets
    // disappearance callbacks.
    bool removes = pc->shouldRemovePresentersView();
    if (window) window->addSubview(pc->container_);
    const Rect presentedFrame = pc->frameOfPresentedViewInContainerView();
    std::shared_ptr<View> presentedView;
    {
        // Made at the size it is shown at, before anything (its appearance
        // included) asks for it.
        PresentationLoadSize loading(presentedFrame.size);
        // Loaded inside the scope so loadView sizes the root view to presentedFrame rather than
        // the screen.
        presentedView = controller->view();
    }
    // The presented controller's will-appear comes before the presenter's will-disappear.
    controller->beginAppearanceTransition(true, animated);
    if (removes) presenter->beginAppearanceTransition(false, animated);
    // A view loaded before (a container's, with its children) takes the
    // container's size too, and so do the children's views that filled it.
    const Rect loadedBounds = presentedView->bounds();
    presentedView->setFrame(presentedFrame);
    for (const auto& child : controller->children()) {
        auto childView = child->viewIfLoaded();
        if (childView && childView->superview() == presentedView &&
            childView->frame() == Rect{{0, 0}, loadedBounds.size})
            childView->setFrame(presentedView->bounds());
    }
    pc->container_->addSubview(presentedView);
    pc->presentationTransitionWillBegin();
    coordinator->runAnimations();

    // The end of the presentation runs on a later turn, or at once when a
    // dismissal starts before that.
    // Both ends are held weakly: the presented controller keeps this step, so
    // a strong presenter here would keep the pair alive until it ran.
    std::weak_ptr<ViewController> weakController = controller;
    std::weak_ptr<ViewController> weakPresenter = presenter;
    // Kept on the presented controller so dismiss can run it early through finishPresentation; pc
    // and the coordinator are held strongly until it runs.
    controller->pendingPresentationEnd_ = [weakPresenter, weakController, pc, coordinator, removes] {
        auto controller = weakController.lock();
        auto presenter = weakPresenter.lock();
        if (!controller || !presenter) return;
        pc->presentationTransitionDidEnd(true);
        // The presenter's view leaves only when it is in a window; its superview and index are
        // kept so dismissal puts it back at the same depth. The presenter's appearance end runs
        // either way.
        if (removes) {
            if (auto view = presenter->viewIfLoaded(); view && view->window()) {
                auto parentView = view->superview();
                auto& siblings = parentView->subviews();
                pc->presenterSuperview_ = parentView;
                pc->presenterIndex_ =
                    static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), view) - siblings.begin());
                pc->presenterRemoved_ = true;
                view->removeFromSuperview();
            }
            presenter->endAppearanceTransition();
        }
        controller->endAppearanceTransition();
        controller->beingPresented_ = false;
        controller->coordinator_.reset();
        presenter->inTransition_ = false;
        coordinator->complete();
    };
    // Holds the presented controller until this turn; if a dismissal already ran the end step,
    // finishPresentation does nothing and only the completion runs.
    RunLoop::main().post([controller, completion = std::move(completion)] {
        controller->finishPresentation();
        if (completion) completion();
    });
}

void ViewController::followWindowSize(const Window& window) {
    // Children first, then a container this controller presents, and only when that container sits
    // directly in this window.
    for (const auto& child : children_) child->followWindowSize(window);
    auto presented = presented_;
    if (!presented || presented->presenting_.lock().get() != this) return;
    auto pc = presented->presentationController_;
    auto container = pc ? pc->container_ : nullptr;
    if (container && container->superview().get() == &window) {
        auto presenterView = viewIfLoaded();
        const Rect wanted = keepsContext(presented->presentationStyle_) && presenterView
                                ? presenterView->convertRectTo(presenterView->bounds(), &window)
                                : window.bounds();
        // Only a new size moves them: a screen being dragged keeps its frame.
        if (container->frame() != wanted) {
            container->setFrame(wanted);
            // The presented view is re-framed only while it still sits in the container.
            if (auto view = presented->viewIfLoaded(); view && view->superview() == container)
                view->setFrame(pc->frameOfPresentedViewInContainerView());
        }
    }
    // Recurses so the presented controller's children and its own presentations follow too.
    presented->followWindowSize(window);
}

void ViewController::finishPresentation() {
    if (!pendingPresentationEnd_) return;
    // Moved out and cleared before calling, so a second or reentrant call finds nothing to run.
    auto end = std::move(pendingPresentationEnd_);
    pendingPresentationEnd_ = nullptr;
    end();
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    // A presentation still in progress ends first.
    finishPresentation();
    // Ends pending presentations here and on what this presents, so a dismiss in the same turn as
    // present sees a finished one.
    if (auto presented = presented_) presented->finishPresentation();
    if (beingDismissed_ || inTransition_) {
        log::write("Refused to dismiss: a dismissal is in progress");
        return;
    }
    std::shared_ptr<ViewController> presenter;
    // When something is presented from here or an ancestor, that is dismissed; otherwise this
    // controller is dismissed from whoever presents it.
    if (auto presented = presentedViewController())
        presenter = presented->presenting_.lock();
    else
        presenter = presentingViewController();
    if (!presenter || !presenter->presented_) {
        // Nothing to dismiss: the completion is still posted.
        complete(std::move(completion));
        return;
    }
    auto dismissed = presenter->presented_;
    dismissed->finishPresentation();
    if (dismissed->beingDismissed_ || presenter->inTransition_) {
        log::write("Refused to dismiss: a dismissal is in progress");
        return;
    }
    // The dismissed controller and every controller it presents in turn, top last.
    std::vector<std::shared_ptr<ViewController>> chain;
    // Example: A presents B, which presents C; dismissing from A gives chain [B, C], and the
    // callbacks below run C first.
    for (auto c = dismissed; c; c = c->presented_) chain.push_back(c);

    auto pc = dismissed->presentationController_;
    bool removes = pc && pc->presenterRemoved_;
    auto coordinator = std::make_shared<TransitionCoordinator>(animated, animated ? kTransitionDuration : 0,
                                                                pc ? pc->container_ : nullptr);
    dismissed->coordinator_ = coordinator;
    dismissed->beingDismissed_ = true;
    presenter->inTransition_ = true;
    // Cleared at once; a new present on this presenter is then held back only by inTransition_.
    presenter->presented_.reset();

    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
    if (removes) {
        presenter->beginAppearanceTransition(true, animated);
        // Reinserted at the remembered index only while that superview is alive and the
        // presenter's view is loaded.
        if (auto parentView = pc->presenterSuperview_.lock(); parentView && presenter->isViewLoaded())
            parentView->insertSubview(presenter->view(), pc->presenterIndex_);
        pc->presenterRemoved_ = false;
    } else if (pc && pc->shouldRemovePresentersView()) {
        // The presenter's view never left (it had no window); its callbacks still follow the style.
        presenter->beginAppearanceTransition(true, animated);
        // Marked so the presenter's appearance end runs on the later turn.
        removes = true;
    }
    if (pc) pc->dismissalTransitionWillBegin();
    coordinator->runAnimations();

    // On a later turn: each container leaves and each controller ends its appearance, top first,
    // then all links in the chain are cleared, then the presenter ends, the flags reset and the
    // completion runs.
    RunLoop::main().post([presenter, dismissed, chain, pc, coordinator, removes, completion = std::move(completion)] {
        if (pc) pc->dismissalTransitionDidEnd(true);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const auto& c = *it;
            if (auto cpc = c->presentationController_; cpc && cpc->container_) cpc->container_->removeFromSuperview();
            c->endAppearanceTransition();
        }
        for (const auto& c : chain) {
            c->presenting_.reset();
            c->presented_.reset();
        }
        if (removes) presenter->endAppearanceTransition();
        dismissed->beingDismissed_ = false;
        dismissed->coordinator_.reset();
        presenter->inTransition_ = false;
        coordinator->complete();
        if (completion) completion();
    });
}

// MARK: Containment

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    // Null, self and a child already here are ignored; a child of another parent is moved over.
    if (!child || child.get() == this) return;
    if (child->parent().get() == this) return;
    if (child->parent()) child->removeFromParent();
    // parent_ is set after this call, so parent() is still the old value inside willMoveToParent;
    // didMoveToParent is not called here.
    child->willMoveToParent(shared_from_this());
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParent() {
    auto parent = this->parent();
    if (!parent) return;
    // Holds the child alive while the parent's vector drops it.
    auto self = shared_from_this();
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_.reset();
    // Only didMoveToParent runs here; no willMoveToParent precedes it.
    didMoveToParent(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Starts at the parent, so a NavigationController asking finds an enclosing one, never itself.
    for (auto c = parent(); c; c = c->parent())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) return nav;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto c = parent(); c; c = c->parent())
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(c)) return tab;
    return nullptr;
}

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    // The title is mirrored into the navigation item.
    navigationItem_.title = title_;
}

void ViewController::reorderChildren(const std::vector<std::shared_ptr<ViewController>>& order) {
    std::vector<std::shared_ptr<ViewController>> sorted;
    // Example: children [A, B, C] and order [C, X, C] give [C], then the rest in their old order:
    // [C, A, B]. Unknown and repeated entries are ignored.
    for (const auto& c : order)
        if (std::find(children_.begin(), children_.end(), c) != children_.end() &&
            std::find(sorted.begin(), sorted.end(), c) == sorted.end())
            sorted.push_back(c);
    for (const auto& c : children_)
        if (std::find(sorted.begin(), sorted.end(), c) == sorted.end()) sorted.push_back(c);
    children_ = std::move(sorted);
}

void ViewController::transitionChildren(const std::shared_ptr<ViewController>& from,
                                        const std::shared_ptr<ViewController>& to, bool animated) {
    // Appearing counts as shown, so children start appearing too; their end calls run only once
    // this controller has fully Appeared.
    bool shown = appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing;
    if (shown && from) from->beginAppearanceTransition(false, animated);
    if (shown && to) to->beginAppearanceTransition(true, animated);
    // The old child's view is removed only when it sits directly in this controller's view.
    if (from && from->isViewLoaded() && from->view_->superview() == view_) from->view_->removeFromSuperview();
    // The new child's view is loaded, sized to this view's bounds and added in front, only if this
    // controller's view is loaded.
    if (to && isViewLoaded()) {
        auto childView = to->view();
        childView->setFrame(view_->bounds());
        view_->addSubview(childView);
    }
    if (appearance_ == AppearanceState::Appeared) {
        if (from) from->endAppearanceTransition();
        if (to) to->endAppearanceTransition();
    }
}

}  // namespace velotra::platform
