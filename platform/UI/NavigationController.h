#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/ViewController.h>

#include <memory>
#include <vector>

namespace velotra::platform {

/// A stack of controllers; the top one's view fills this controller's view
/// and hears its appearance (so dismissing a presented navigation controller
/// makes its visible child disappear). Pushes and pops take effect at once.
///
/// Unless hidden, a navigation bar lies over the top of the view: the safe
/// area's top inset and 44 points below it. On every layout pass it shows the
/// custom views of the top controller's bar button items, the left ones from
/// the leading edge and the right ones from the trailing edge, 8 points apart
/// and centred in the 44 points, so a tap through the window reaches them.
/// The bar itself takes no touch, and the child's view keeps its full frame.
class VELOTRAPLATFORM_EXPORT NavigationController : public ViewController {
public:
    NavigationController() = default;
    /// initWithRootViewController:
    static std::shared_ptr<NavigationController> make(const std::shared_ptr<ViewController>& root);

    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    /// Pops the top controller unless it is the root; answers it.
    std::shared_ptr<ViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers, bool animated);

    std::vector<std::shared_ptr<ViewController>> viewControllers() const { return children(); }
    std::shared_ptr<ViewController> topViewController() const;
    /// The controller presented modally on top of the stack, else the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    /// The bar view (null until the view has been laid out once).
    const std::shared_ptr<View>& navigationBar() const { return navigationBar_; }

    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    void layoutNavigationBar();

    bool navigationBarHidden_ = false;
    std::shared_ptr<View> navigationBar_;
};

}  // namespace velotra::platform
