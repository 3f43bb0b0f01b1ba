/*
 * Runs the kit's covering-screen presentation. When it begins, a blur or half-black background
 * goes under the presented screen and fades in beside the presentation. When dismissal begins it
 * fades out, and a completed dismissal removes it. Each transition also brackets the presenting
 * screen's appearance callbacks, with the begin call in WillBegin and the end call in DidEnd.
 */
#include <velotra/native/Fullscreen/VLTFullscreenPresentationController.h>

#include <velotra/native/Utils/VLTViewLayout.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/VisualEffectView.h>

namespace velotra {

namespace {
constexpr double kFadeInDuration = 0.5;
}

void VLTFullscreenPresentationController::presentationTransitionWillBegin() {
    if (enableBackgroundBlur_) {
        backgroundView_ = std::make_shared<platform::VisualEffectView>(platform::VisualEffectView::BlurStyle::Dark);
    } else {
        backgroundView_ = std::make_shared<platform::View>();
        backgroundView_->setBackgroundColor(platform::Color{0, 0, 0, 0.5});
    }
    backgroundView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (auto container = containerView()) {
        container->insertSubview(backgroundView_, 0);  // under the presented screen's view
        edgesToContainer(backgroundView_, container);
    }
    // Starts invisible; with no transition coordinator it stays at alpha 0, since only the
    // alongside animation raises it.
    backgroundView_->setAlpha(0);
    // Told it disappears, not animated; presentationTransitionDidEnd ends this appearance
    // transition.
    if (auto presenting = presentingViewController()) presenting->beginAppearanceTransition(false, false);

    auto presented = presentedViewController();
    auto coordinator = presented ? presented->transitionCoordinator() : nullptr;
    if (!coordinator) return;
    // Weak, so the coordinator's closure does not keep the controller alive; a released controller
    // or a missing background makes the closure do nothing.
    std::weak_ptr<VLTFullscreenPresentationController> weak =
        std::static_pointer_cast<VLTFullscreenPresentationController>(shared_from_this());
    coordinator->animateAlongside([weak](platform::TransitionCoordinator&) {
        auto self = weak.lock();
        if (!self || !self->backgroundView_) return;
        auto background = self->backgroundView_;
        platform::View::animate(kFadeInDuration, [background] { background->setAlpha(1); });
    });
}

void VLTFullscreenPresentationController::presentationTransitionDidEnd(bool) {
    if (auto presenting = presentingViewController()) presenting->endAppearanceTransition();
}

void VLTFullscreenPresentationController::dismissalTransitionWillBegin() {
    // Told it appears again, animated; paired with the end call in dismissalTransitionDidEnd.
    if (auto presenting = presentingViewController()) presenting->beginAppearanceTransition(true, true);
    auto presented = presentedViewController();
    auto coordinator = presented ? presented->transitionCoordinator() : nullptr;
    if (!coordinator) return;
    std::weak_ptr<VLTFullscreenPresentationController> weak =
        std::static_pointer_cast<VLTFullscreenPresentationController>(shared_from_this());
    coordinator->animateAlongside([weak](platform::TransitionCoordinator&) {
        auto self = weak.lock();
        if (self && self->backgroundView_) self->backgroundView_->setAlpha(0);
    });
}

void VLTFullscreenPresentationController::dismissalTransitionDidEnd(bool completed) {
    if (auto presenting = presentingViewController()) presenting->endAppearanceTransition();
    // A dismissal that did not complete keeps the background in place while the presented screen
    // stays up; the appearance transition has still been ended above.
    if (!completed || !backgroundView_) return;
    backgroundView_->removeFromSuperview();
    backgroundView_.reset();
}

}  // namespace velotra
