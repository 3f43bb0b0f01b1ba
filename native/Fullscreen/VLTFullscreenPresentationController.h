#pragma once

#include <velotra/platform/UI/PresentationController.h>

#include <memory>

namespace velotra {

/// The presentation controller of the kit's covering screens: a background
/// view (the dark blur, or black at half alpha) under the presented screen,
/// faded in over 0.5 s beside the presentation and out with the dismissal;
/// the presenting screen stays in the window and still hears its appearance
/// callbacks (it disappears when the presentation begins, appears again
/// when the dismissal begins). It leaves the presented screen's frame alone.
///
/// Main thread only. One lives for one presentation; the background view
/// lives from the start of the presentation until a completed dismissal.
class VLTFullscreenPresentationController : public platform::PresentationController {
public:
    using PresentationController::PresentationController;

    bool enableBackgroundBlur() const { return enableBackgroundBlur_; }
    void setEnableBackgroundBlur(bool enabled) { enableBackgroundBlur_ = enabled; }
    /// The background view while it exists, else null.
    const std::shared_ptr<platform::View>& backgroundView() const { return backgroundView_; }

    /// NO: the presenting screen's view stays in the window.
    bool shouldRemovePresentersView() const override { return false; }
    void presentationTransitionWillBegin() override;
    void presentationTransitionDidEnd(bool completed) override;
    void dismissalTransitionWillBegin() override;
    void dismissalTransitionDidEnd(bool completed) override;

private:
    std::shared_ptr<platform::View> backgroundView_;
    bool enableBackgroundBlur_ = false;
};

}  // namespace velotra
