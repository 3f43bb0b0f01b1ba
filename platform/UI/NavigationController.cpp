/*
 * Keeps a stack of controllers in ViewController's child list, whose last child is the top one.
 * Push, pop and replace change that list and hand the swap of visible views to transitionChildren,
 * calling willMoveToParent before a removal and didMoveToParent after an addition. After each
 * layout pass, layoutNavigationBar keeps a private bar view frontmost, sizes it to the safe-area
 * top plus the bar height, and asks it to show the top controller's custom bar views. The bar
 * remembers what it last showed and rebuilds its subviews and constraints only when that changes.
 */
#include <velotra/platform/UI/NavigationController.h>

#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/NavigationItem.h>
#include <velotra/platform/UI/View.h>

#include <algorithm>

namespace velotra::platform {

namespace {

constexpr double kNavigationBarHeight = 44;
constexpr double kNavigationBarItemGap = 8;

// The bar over a navigation controller's content: it holds the top
// controller's custom bar views and passes every other touch through.
class NavigationBarView : public View {
public:
    // Answers null when the point lands on the bar itself rather than on one of its items, so
    // touches on empty bar reach the content below.
    std::shared_ptr<View> hitTest(Point point) override {
        auto hit = View::hitTest(point);
        return hit.get() == this ? nullptr : hit;
    }
    std::string className() const override { return "NavigationBar"; }

    // Shows `left` and `right`, replacing what it showed.
    void show(const std::vector<std::shared_ptr<View>>& left, const std::vector<std::shared_ptr<View>>& right,
              double top) {
        const double width = bounds().width();  // items placed by frame sit from the trailing edge
        // The vectors compare by pointer identity. Width is checked because items placed by frame
        // sit from the trailing edge and would keep a stale x after a resize.
        if (left == left_ && right == right_ && top == top_ && width == width_) return;
        // Old constraints go before their views are removed. A view that has since moved to
        // another superview is left where it is.
        LayoutConstraint::deactivate(placing_);
        placing_.clear();
        for (const auto& v : left_) if (v && v->superview().get() == this) v->removeFromSuperview();
        for (const auto& v : right_) if (v && v->superview().get() == this) v->removeFromSuperview();
        left_ = left;
        right_ = right;
        top_ = top;
        width_ = width;
        // x advances by each width plus the gap: left items 30 and 40 wide land at 8 and 8+30+8 =
        // 46.
        double x = kNavigationBarItemGap;
        for (const auto& v : left_) x += place(v, x, true) + kNavigationBarItemGap;
        x = kNavigationBarItemGap;
        for (const auto& v : right_) x += place(v, x, false) + kNavigationBarItemGap;
        setNeedsLayout();
    }

private:
    // Places `view` `inset` points in from one edge; answers its width.
    double place(const std::shared_ptr<View>& view, double inset, bool leading) {
        // Returning minus the gap cancels the gap the caller adds, so a null entry takes no space.
        if (!view) return -kNavigationBarItemGap;
        addSubview(view);
        Size size = view->frame().size;
        // An item with an empty frame is measured by its intrinsic size instead.
        if (size.width <= 0 || size.height <= 0) size = view->intrinsicContentSize();
        // With a safe-area top of 47, items are centred at 47 + 22 = 69.
        const double centreY = top_ + kNavigationBarHeight / 2;
        if (view->translatesAutoresizingMaskIntoConstraints()) {
            // A trailing item 30 wide with inset 8 in a 375-point bar sits at x = 375 - 8 - 30 =
            // 337.
            const double x = leading ? inset : bounds().width() - inset - size.width;
            view->setFrame(Rect::make(x, centreY - size.height / 2, size.width, size.height));
            return size.width;
        }
        auto self = shared_from_this();
        placing_.push_back(leading ? view->leadingAnchor().constraintEqualTo(self->leadingAnchor(), inset)
                                   : view->trailingAnchor().constraintEqualTo(self->trailingAnchor(), -inset));
        // Only the two constraints just pushed are activated; earlier ones already are.
        placing_.push_back(view->centerYAnchor().constraintEqualTo(self->topAnchor(), centreY));
        LayoutConstraint::activate({placing_[placing_.size() - 2], placing_.back()});
        // A negative measured width counts as 0, so the next item moves on by the gap alone.
        return std::max(0.0, size.width);
    }

    std::vector<std::shared_ptr<View>> left_, right_;
    // -1 never equals a real top or width, so the first show always builds the items.
    double top_ = -1;
    double width_ = -1;
    std::vector<std::shared_ptr<LayoutConstraint>> placing_;
};

// Null items and items without a custom view are skipped.
std::vector<std::shared_ptr<View>> barCustomViews(const std::vector<std::shared_ptr<BarButtonItem>>& items) {
    std::vector<std::shared_ptr<View>> views;
    for (const auto& item : items)
        if (item && item->customView) views.push_back(item->customView);
    return views;
}

}  // namespace

std::shared_ptr<NavigationController> NavigationController::make(const std::shared_ptr<ViewController>& root) {
    auto nav = std::make_shared<NavigationController>();
    if (root) nav->setViewControllers({root}, false);
    return nav;
}

void NavigationController::loadView() {
    ViewController::loadView();
    if (auto top = topViewController()) {
        auto childView = top->view();
        childView->setFrame(viewIfLoaded()->bounds());
        viewIfLoaded()->addSubview(childView);
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    navigationBarHidden_ = hidden;
    if (auto root = viewIfLoaded()) root->setNeedsLayout();
}

void NavigationController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    layoutNavigationBar();
}

void NavigationController::layoutNavigationBar() {
    auto root = viewIfLoaded();
    if (!root) return;
    if (!navigationBar_) navigationBar_ = std::make_shared<NavigationBarView>();
    // navigationBar_ is only ever set, on the line above, to a NavigationBarView.
    auto& bar = static_cast<NavigationBarView&>(*navigationBar_);
    // Keeping the bar last among the subviews stops a child view added later from covering it.
    if (navigationBar_->superview() != root)
        root->addSubview(navigationBar_);
    else if (root->subviews().back() != navigationBar_)
        root->bringSubviewToFront(navigationBar_);
    const double top = root->safeAreaInsets().top;
    navigationBar_->setFrame(Rect::make(0, 0, root->bounds().width(), top + kNavigationBarHeight));
    navigationBar_->setHidden(navigationBarHidden_);
    auto shown = topViewController();
    // Showing empty lists removes whatever items the bar showed before.
    if (navigationBarHidden_ || !shown) {
        bar.show({}, {}, top);
        return;
    }
    const auto& item = shown->navigationItem();
    bar.show(barCustomViews(item.leftBarButtonItems), barCustomViews(item.rightBarButtonItems), top);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    if (auto top = topViewController()) return {top};
    return {};
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    // Null controllers and ones already in this stack are ignored.
    if (!controller || controller->parent().get() == this) return;
    auto from = topViewController();
    addChild(controller);
    transitionChildren(from, controller, animated);
    controller->didMoveToParent(std::static_pointer_cast<ViewController>(shared_from_this()));
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // With fewer than two children the root is the top and is never popped.
    if (children().size() < 2) return nullptr;
    auto from = topViewController();
    auto to = children()[children().size() - 2];
    from->willMoveToParent(nullptr);
    transitionChildren(from, to, animated);
    from->removeFromParent();
    return from;
}

void NavigationController::popToRootViewController(bool animated) {
    while (children().size() > 1) popViewController(animated && children().size() == 2);
}

void NavigationController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                              bool animated) {
    auto from = topViewController();
    auto old = children();
    std::shared_ptr<ViewController> to = controllers.empty() ? nullptr : controllers.back();
    // The old top is transitioned out only when the top actually changes.
    if (to != from) transitionChildren(from, nullptr, animated);
    for (const auto& c : old)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->willMoveToParent(nullptr);
            c->removeFromParent();
        }
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    for (const auto& c : controllers) {
        // Read before addChild, which makes parent() this, so didMoveToParent is sent only to
        // newly added controllers.
        bool added = c && c->parent().get() != this;
        addChild(c);
        if (added) c->didMoveToParent(self);
    }
    // Children end in the order given, so the last one given becomes the top.
    reorderChildren(controllers);
    if (to != from) transitionChildren(nullptr, to, animated);
}

}  // namespace velotra::platform
