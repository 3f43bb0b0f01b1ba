#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/UI/PresentationController.h>

#include <memory>

namespace velotra {

/// The transitioning delegate of the kit's screens that cover the host's
/// screen without replacing it: each presentation gets a
/// VLTFullscreenPresentationController with a blurred (dark) or dimmed
/// (black at half alpha) background. It supplies no animators, so the
/// toolkit's own modal animation moves the screen.
///
/// Main thread only. A screen holds its transitioning delegate weakly: the
/// presenting object keeps the transition for as long as the screen is up.
class VELOTRANATIVE_EXPORT VLTFullscreenTransition : public platform::TransitioningDelegate {
public:
    /// `init` - dimmed.
    VLTFullscreenTransition() = default;
    /// `initWithEnableBackgroundBlur:`
    explicit VLTFullscreenTransition(bool enableBackgroundBlur) : enableBackgroundBlur_(enableBackgroundBlur) {}

    bool enableBackgroundBlur() const { return enableBackgroundBlur_; }

    /// A new VLTFullscreenPresentationController for the presented and the
    /// presenting screen with this transition's flag; the source is not used.
    std::shared_ptr<platform::PresentationController> presentationController(
        const std::shared_ptr<platform::ViewController>& presented,
        const std::shared_ptr<platform::ViewController>& presenting,
        const std::shared_ptr<platform::ViewController>& source) override;

private:
    bool enableBackgroundBlur_ = false;
};

}  // namespace velotra
