/*
 * Supplies the native ad view's default makers: one builds a fullscreen video screen whose
 * delegate calls are passed on to the given event callbacks, the other a VLTFullscreenTransition
 * with the requested blur flag. The relay lives as long as the screen because the screen owns it,
 * while the screen holds its delegate only weakly.
 */
#include <velotra/native/Fullscreen/VLTFullscreenVideoHooks.h>

#include <velotra/native/Fullscreen/VLTFullscreenTransition.h>
#include <velotra/native/Fullscreen/VLTFullscreenVideoViewController.h>

namespace velotra {

namespace {

// The screen's delegate answers the ad view's events; the screen (which
// holds its delegate weakly) keeps it through this relay.
struct EventRelay : VLTFullscreenVideoViewControllerDelegate {
    explicit EventRelay(VLTNativeAdFullscreenHooks::Events events) : events(std::move(events)) {}
    void fullscreenVideoViewControllerDidDismiss(VLTFullscreenVideoViewController&) override {
        // Any event callback may be empty; an empty one turns that report into a no-op.
        if (events.didDismiss) events.didDismiss();
    }
    void fullscreenVideoViewControllerLearnMoreButtonTapped(VLTFullscreenVideoViewController&) override {
        if (events.learnMoreTapped) events.learnMoreTapped();
    }
    void fullscreenVideoViewControllerDidPassMinimumPlayTime(VLTFullscreenVideoViewController&, double second) override {
        if (events.minimumPlayTimePassed) events.minimumPlayTimePassed(second);
    }
    VLTNativeAdFullscreenHooks::Events events;
};

class RelayedScreen final : public VLTFullscreenVideoViewController {
public:
    RelayedScreen(const std::shared_ptr<MivoPlayerProtocol>& engine, const std::shared_ptr<VLTAd>& ad, bool autoplay,
                  VLTNativeAdFullscreenHooks::Events events)
        : VLTFullscreenVideoViewController(engine, ad, autoplay),
          relay_(std::make_shared<EventRelay>(std::move(events))) {}
    // Called once the screen is fully built; before that it has no delegate and its reports find
    // nobody.
    void attachRelay() { setDelegate(relay_); }

private:
    std::shared_ptr<EventRelay> relay_;
};

}  // namespace

VLTNativeAdFullscreenHooks builtInFullscreenVideoHooks() {
    VLTNativeAdFullscreenHooks hooks;
    hooks.makeScreen = [](const std::shared_ptr<MivoPlayerProtocol>& engine, const std::shared_ptr<VLTAd>& ad,
                          bool autoplay, VLTNativeAdFullscreenHooks::Events events) {
        auto screen = std::make_shared<RelayedScreen>(engine, ad, autoplay, std::move(events));
        screen->attachRelay();
        // Returned as the base screen type the hooks expect, so the owner sees only a
        // ViewController.
        return std::static_pointer_cast<platform::ViewController>(screen);
    };
    hooks.makeTransition = [](bool enableBackgroundBlur) {
        return std::static_pointer_cast<platform::TransitioningDelegate>(
            std::make_shared<VLTFullscreenTransition>(enableBackgroundBlur));
    };
    return hooks;
}

}  // namespace velotra
