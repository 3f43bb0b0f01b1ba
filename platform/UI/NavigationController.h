#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/ViewController.h>

#include <memory>
#include <vector>

namespace velotra::platform {

/// A stack of controllers; the top one's view fills this controller's view
/// and hears its appearance (so dismissing a presented navigation controller
/// makes its visible child disappear). Pushes and pops take effect at once.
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
    void setNavigationBarHidden(bool hidden, bool /*animated*/ = false) { navigationBarHidden_ = hidden; }

    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
    void loadView() override;

private:
    bool navigationBarHidden_ = false;
};

}  // namespace velotra::platform
