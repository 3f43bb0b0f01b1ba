/*
 * Gives the base overlay plain controls, routes their taps to a weakly held delegate and keeps the
 * remaining-time label in step with play time. create() adds five frameless controls as subviews,
 * with learn more hidden. setDelegate then adds one touch-up-inside action per existing button.
 * Each call to videoPlayTimeUpdated sets the label's text and visibility anew.
 */
#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayerOverlay.h>

#include <climits>
#include <cmath>

namespace velotra {

std::shared_ptr<MivoVideoPlayerOverlay> MivoVideoPlayerOverlay::create(platform::Rect frame) {
    auto overlay = std::make_shared<MivoVideoPlayerOverlay>(frame);
    overlay->playButton = std::make_shared<platform::Button>();
    overlay->remainingTimeLabel = std::make_shared<platform::Label>();
    overlay->fullscreenButton = std::make_shared<platform::Button>();
    overlay->muteButton = std::make_shared<platform::Button>();
    overlay->learnMoreButton = std::make_shared<platform::Button>();
    overlay->learnMoreButton->setHidden(true);
    for (const std::shared_ptr<platform::View>& control :
         {std::static_pointer_cast<platform::View>(overlay->playButton),
          std::static_pointer_cast<platform::View>(overlay->remainingTimeLabel),
          std::static_pointer_cast<platform::View>(overlay->fullscreenButton),
          std::static_pointer_cast<platform::View>(overlay->muteButton),
          std::static_pointer_cast<platform::View>(overlay->learnMoreButton)})
        overlay->addSubview(control);
    return overlay;
}

void MivoVideoPlayerOverlay::setDelegate(const std::shared_ptr<MivoVideoPlayerOverlayDelegate>& delegate) {
    delegate_ = delegate;
    // A null delegate only clears the stored one; targets added for earlier delegates are not
    // removed, so they still fire.
    if (!delegate) return;
    using Action = void (MivoVideoPlayerOverlayDelegate::*)(platform::Control&);
    auto wire = [&delegate](const std::shared_ptr<platform::Button>& button, const char* name, Action action) {
        if (!button) return;
        // The action captures only a weak pointer, so a button never keeps the delegate alive;
        // once the delegate is gone, a tap does nothing.
        std::weak_ptr<MivoVideoPlayerOverlayDelegate> weak = delegate;
        button->addTarget(delegate, name, [weak, action](platform::Control& sender) {
            if (auto target = weak.lock()) ((*target).*action)(sender);
        }, platform::ControlEvent::TouchUpInside);
    };
    wire(playButton, "MivoVideoPlayerOverlayDidTappedPlayButton:",
         &MivoVideoPlayerOverlayDelegate::MivoVideoPlayerOverlayDidTappedPlayButton);
    wire(fullscreenButton, "MivoVideoPlayerOverlayDidTappedFullscreenButton:",
         &MivoVideoPlayerOverlayDelegate::MivoVideoPlayerOverlayDidTappedFullscreenButton);
    wire(muteButton, "MivoVideoPlayerOverlayDidTappedMuteButton:",
         &MivoVideoPlayerOverlayDelegate::MivoVideoPlayerOverlayDidTappedMuteButton);
    wire(learnMoreButton, "MivoVideoPlayerOverlayDidTappedLearnMoreButton:",
         &MivoVideoPlayerOverlayDelegate::MivoVideoPlayerOverlayDidTappedLearnMoreButton);
}

void MivoVideoPlayerOverlay::videoPlayTimeUpdated(double playTime, double minimumTimeForReward, double) {
    if (!remainingTimeLabel) return;
    const double remaining = minimumTimeForReward - playTime;
    // The test is negated so that a NaN from either input, which compares false, also hides the
    // label; for example, play 10.5 of 10 leaves -0.5 and is hidden.
    if (!(remaining >= 0)) {  // negative or not a number
        remainingTimeLabel->setHidden(true);
        return;
    }
    // Clamped before the conversion: a double beyond int's range has no int value.
    const int seconds = remaining >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(remaining);
    remainingTimeLabel->setHidden(false);
    // The conversion truncates toward zero: 7.9 left shows 7, 0.4 left shows 0.
    remainingTimeLabel->setText(std::to_string(seconds));
}

}  // namespace velotra
