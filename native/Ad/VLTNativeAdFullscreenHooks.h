#pragma once

#include <velotra/Libraries/MivoVideoPlayer/MivoPlayerProtocol.h>
#include <velotra/platform/UI/PresentationController.h>
#include <velotra/platform/UI/ViewController.h>

#include <functional>
#include <memory>

namespace velotra::testing {
class VLTNativeAdFullscreenHooksTestAccess;
}  // namespace velotra::testing

namespace velotra {

class VLTAd;

/// How a native ad view reaches the fullscreen video screen: the makers
/// start as the library's own screen and transition
/// (builtInFullscreenVideoHooks); tests install others through
/// testing::VLTNativeAdFullscreenHooksTestAccess. Internal to the native
/// library; a host never sets them.
///
/// With no maker installed, a native ad view's fullscreen request logs one
/// line and does nothing. Main thread only (checked in debug builds, see
/// platform/RunLoop/MainThread.h).
struct VLTNativeAdFullscreenHooks {
    /// What the screen tells the ad view that presented it.
    struct Events {
        /// A learn-more control of the screen's player was tapped.
        std::function<void()> learnMoreTapped;
        /// The screen has been dismissed (its engine goes back inline).
        std::function<void()> didDismiss;
        /// The screen's player played the video past its minimum, counted
        /// while the screen was seen; the second reached.
        std::function<void(double second)> minimumPlayTimePassed;
    };
    /// `initWithMivoPlayer:ad:autoplay:` of the fullscreen video screen: the
    /// engine that plays inline, the ad, whether to play on appearance, and
    /// the events the screen reports (empty callbacks are skipped).
    using ScreenMaker = std::function<std::shared_ptr<platform::ViewController>(
        const std::shared_ptr<MivoPlayerProtocol>& engine, const std::shared_ptr<VLTAd>& ad, bool autoplay,
        Events events)>;
    /// `initWithEnableBackgroundBlur:` of the fullscreen transition.
    using TransitionMaker = std::function<std::shared_ptr<platform::TransitioningDelegate>(bool enableBackgroundBlur)>;

    ScreenMaker makeScreen;
    TransitionMaker makeTransition;

    /// The makers installed now.
    static VLTNativeAdFullscreenHooks installed();

private:
    friend class testing::VLTNativeAdFullscreenHooksTestAccess;
    /// The makers in use: the built-in ones until a test installs others.
    static VLTNativeAdFullscreenHooks& current();
};

}  // namespace velotra
