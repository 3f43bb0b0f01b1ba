#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/ViewController.h>

#include <functional>
#include <memory>
#include <vector>

namespace velotra::platform {

class PageViewController;

/// Pages before and after a page (optional; null: no page there).
class VELOTRAPLATFORM_EXPORT PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual std::shared_ptr<ViewController> viewControllerBefore(PageViewController&, const std::shared_ptr<ViewController>&) {
        return nullptr;
    }
    virtual std::shared_ptr<ViewController> viewControllerAfter(PageViewController&, const std::shared_ptr<ViewController>&) {
        return nullptr;
    }
};

/// Shows one page (a controller) at a time.
class VELOTRAPLATFORM_EXPORT PageViewController : public ViewController {
public:
    enum class NavigationDirection { Forward = 0, Reverse = 1 };
    enum class TransitionStyle { PageCurl = 0, Scroll = 1 };
    enum class NavigationOrientation { Horizontal = 0, Vertical = 1 };

    explicit PageViewController(TransitionStyle style = TransitionStyle::Scroll,
                                NavigationOrientation orientation = NavigationOrientation::Horizontal)
        : transitionStyle_(style), orientation_(orientation) {}

    /// setViewControllers:direction:animated:completion: — shows the first
    /// controller given; the completion gets true on a later run-loop turn.
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                            NavigationDirection direction, bool animated,
                            std::function<void(bool finished)> completion = {});
    /// The page shown (one, or none).
    std::vector<std::shared_ptr<ViewController>> viewControllers() const;
    /// The direction of the last setViewControllers.
    NavigationDirection lastDirection() const { return direction_; }
    TransitionStyle transitionStyle() const { return transitionStyle_; }
    NavigationOrientation navigationOrientation() const { return orientation_; }

    /// Held weakly.
    void setDataSource(const std::weak_ptr<PageViewControllerDataSource>& source) { dataSource_ = source; }
    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }

    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override { return viewControllers(); }
    void loadView() override;
    /// The page shown always fills this controller's view.
    void viewDidLayoutSubviews() override;

private:
    TransitionStyle transitionStyle_;
    NavigationOrientation orientation_;
    NavigationDirection direction_ = NavigationDirection::Forward;
    std::weak_ptr<PageViewControllerDataSource> dataSource_;
};

}  // namespace velotra::platform
