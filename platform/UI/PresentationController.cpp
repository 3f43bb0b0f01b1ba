/*
 * TransitionCoordinator gathers alongside animations and completions while a transition is set up.
 * It runs the animations once, inside View::animate with the transition's duration, and runs the
 * completions once on complete(). PresentationController holds weak links to both controllers and
 * answers layout questions from its container and its full-screen flag.
 */
#include <velotra/platform/UI/PresentationController.h>

#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/ViewController.h>

namespace velotra::platform {

TransitionCoordinator::TransitionCoordinator(bool animated, double duration, std::shared_ptr<View> containerView)
    : animated_(animated), duration_(duration), container_(std::move(containerView)) {}

bool TransitionCoordinator::animateAlongside(Block animation, Block completion) {
    // After runAnimations an added block would never run, so it is refused; empty blocks are
    // accepted but not stored.
    if (animationsRan_) return false;
    if (animation) animations_.push_back(std::move(animation));
    if (completion) completions_.push_back(std::move(completion));
    return true;
}

void TransitionCoordinator::runAnimations() {
    if (animationsRan_) return;
    animationsRan_ = true;
    // The list is moved out and emptied before any block runs.
    auto animations = std::move(animations_);
    View::animate(duration_, [&] {
        for (const auto& a : animations) a(*this);
    });
}

void TransitionCoordinator::complete() {
    if (completed_) return;
    completed_ = true;
    auto completions = std::move(completions_);
    for (const auto& c : completions) c(*this);
}

PresentationController::PresentationController(const std::shared_ptr<ViewController>& presented,
                                               const std::shared_ptr<ViewController>& presenting)
    : presented_(presented), presenting_(presenting) {}

std::shared_ptr<View> PresentationController::presentedView() const {
    auto presented = presented_.lock();
    return presented ? presented->view() : nullptr;
}

bool PresentationController::shouldRemovePresentersView() const {
    // fullScreen_ starts false; besides this class, only ViewController, a friend, can set it.
    return fullScreen_;
}

Rect PresentationController::frameOfPresentedViewInContainerView() const {
    // An empty Rect when no container is set.
    return container_ ? container_->bounds() : Rect{};
}

}  // namespace velotra::platform
