/*
 * Hands the toolkit one new VLTFullscreenPresentationController per presentation, carrying this
 * transition's blur flag; the source screen is ignored.
 */
#include <velotra/native/Fullscreen/VLTFullscreenTransition.h>

#include <velotra/native/Fullscreen/VLTFullscreenPresentationController.h>

namespace velotra {

std::shared_ptr<platform::PresentationController> VLTFullscreenTransition::presentationController(
    const std::shared_ptr<platform::ViewController>& presented,
    const std::shared_ptr<platform::ViewController>& presenting, const std::shared_ptr<platform::ViewController>&) {
    auto controller = std::make_shared<VLTFullscreenPresentationController>(presented, presenting);
    // The flag is copied into the controller, which reads it when the presentation begins.
    controller->setEnableBackgroundBlur(enableBackgroundBlur_);
    return controller;
}

}  // namespace velotra
