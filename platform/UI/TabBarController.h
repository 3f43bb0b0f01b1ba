#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/ViewController.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace velotra::platform {

/// Tabs of controllers; the selected one's view fills this controller's view
/// and hears its appearance.
class VELOTRAPLATFORM_EXPORT TabBarController : public ViewController {
public:
    /// Replaces the tabs; the first one is selected.
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers);
    std::vector<std::shared_ptr<ViewController>> viewControllers() const { return children(); }

    std::size_t selectedIndex() const { return selected_; }
    /// An index past the end is ignored.
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
    void loadView() override;

private:
    std::size_t selected_ = 0;
};

}  // namespace velotra::platform
