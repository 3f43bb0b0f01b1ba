#include "platform/UI/ViewController.h"

#include "platform/Foundation/Log.h"
#include "platform/RunLoop/RunLoop.h"

namespace velotra::platform {
namespace {

void complete(std::function<void()> completion) {
    if (completion) RunLoop::main().post(std::move(completion));
}

}  // namespace

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion) {
    if (!controller || controller.get() == this) {
        log::write("Refused to present: no view controller to present");
        return;
    }
    if (presented_) {
        log::write("Refused to present: the view controller is already presenting another");
        return;
    }
    if (controller->presentingViewController()) {
        log::write("Refused to present: the view controller is already presented");
        return;
    }
    presented_ = controller;
    controller->presenting_ = weak_from_this();
    history_.push_back(Presentation{controller, animated});
    complete(std::move(completion));
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    if (presented_) {
        presented_->presenting_.reset();
        presented_.reset();
    } else if (auto presenter = presenting_.lock()) {
        presenter->dismiss(animated, std::move(completion));
        return;
    }
    complete(std::move(completion));
}

}  // namespace velotra::platform
