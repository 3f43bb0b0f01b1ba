#pragma once

#include <VelotraPlatformExport.h>

#include <functional>
#include <memory>
#include <vector>

namespace velotra::platform {

/// A headless view controller: the modal-presentation state a screen has,
/// nothing drawn. A controller presents at most one other at a time; each
/// presentation is also recorded in its history, so a test can see what was
/// shown and how. Controllers have identity (std::shared_ptr) and are made and
/// used on the main thread only.
///
/// Subclasses (screens) may override the presentation hooks; the UI layer grows
/// from here (view, appearance callbacks).
class VELOTRAPLATFORM_EXPORT ViewController : public std::enable_shared_from_this<ViewController> {
public:
    /// One presentation made by this controller.
    struct Presentation {
        std::shared_ptr<ViewController> viewController;
        bool animated = false;
    };

    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    /// presentViewController:animated:completion:
    /// Presents `controller` modally from this one. Refused (logged, nothing
    /// changes, no completion) when `controller` is null or this controller,
    /// when this one already presents another, or when `controller` is
    /// already presented. The completion, when given, runs on the main queue
    /// after the call returns.
    virtual void present(const std::shared_ptr<ViewController>& controller, bool animated,
                         std::function<void()> completion = {});

    /// dismissViewControllerAnimated:completion:
    /// Dismisses the controller this one presents; called on a presented
    /// controller that presents nothing, it asks its presenter to dismiss it.
    /// With nothing to dismiss, nothing changes. The completion, when given,
    /// runs on the main queue after the call returns (also when nothing was
    /// dismissed).
    virtual void dismiss(bool animated, std::function<void()> completion = {});

    /// The controller this one presents now, or null.
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    /// The controller that presents this one now, or null.
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    /// Every presentation this controller made, oldest first (dismissed ones included).
    const std::vector<Presentation>& presentationHistory() const { return history_; }

private:
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::vector<Presentation> history_;
};

}  // namespace velotra::platform
