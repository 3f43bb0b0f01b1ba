/*
 * Loads ads for one unit and presents them from a host controller, either as a one-ad dialog or as
 * a paged bottom sheet. show() picks the loader call by type. The loader's answer goes to
 * showDialog or showBottomSheet, and each of these hands a closure that builds the screen to
 * presentIfPossible. That function checks the presenter first and builds the screen only after the
 * check passes. It tells the delegate of success before presenting, and turns any refusal into a
 * failure. Every callback captures a shared pointer to the handler, which keeps it alive until the
 * loader answers.
 */
#include <velotra/interstitial/VLTInterstitialAdHandler.h>

#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/interstitial/ViewController/VLTInterstitialScreenFactory.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

#include <algorithm>
#include <string>

namespace velotra {

namespace {

/// Whether `presenter` can present now: its view is in a window and it (or
/// the controller up its chain that would present) presents nothing else.
bool canPresentFrom(const std::shared_ptr<platform::ViewController>& presenter) {
    if (!presenter) return false;
    // A presenter with no loaded view, or with a view that is not in a window, cannot present.
    auto view = presenter->viewIfLoaded();
    if (!view || !view->window()) return false;
    // Only a presenter that is not already presenting another controller passes.
    return presenter->presentedViewController() == nullptr;
}

}  // namespace

std::shared_ptr<VLTInterstitialAdHandler> VLTInterstitialAdHandler::create(std::string unitId, std::int32_t type) {
    // Passkey is private, so only create and the test-access friend can reach the public
    // constructor that make_shared needs.
    return std::make_shared<VLTInterstitialAdHandler>(Passkey{}, std::move(unitId), type);
}

VLTInterstitialAdHandler::VLTInterstitialAdHandler(Passkey, std::string unitId, std::int32_t type)
    : unitId_(std::move(unitId)), type_(type) {}

VLTInterstitialAdHandler::~VLTInterstitialAdHandler() = default;

std::uint64_t VLTInterstitialAdHandler::requestedAdCount(const std::shared_ptr<VLTInterstitialConfig>& config) {
    // A null configuration and an adCount of 0 both mean 5. For example, adCount 3 gives 3 and
    // adCount 8 gives 5.
    if (!config || config->adCount == 0) return kMaxBottomSheetAds;
    return std::min(config->adCount, kMaxBottomSheetAds);
}

std::shared_ptr<VLTAdLoader> VLTInterstitialAdHandler::makeLoader() const {
    // loaderFactory_ is set only by tests; without it, each show gets a new real loader for the
    // unit.
    return loaderFactory_ ? loaderFactory_(unitId_) : VLTAdLoader::create(unitId_);
}

void VLTInterstitialAdHandler::show(const std::shared_ptr<platform::ViewController>& presenter,
                                    const std::shared_ptr<VLTInterstitialConfig>& config) {
    // The callbacks hold this shared pointer, so the handler outlives any release by the host
    // while a load is in flight.
    auto self = shared_from_this();
    auto onFailure = [self](const VLTError& error) { self->handleFailure(error); };
    switch (type_) {
        case VLTInterstitialTypeDialog:
            // The loader is a temporary: the handler keeps no reference to it after the call.
            makeLoader()->loadAd(
                [self, presenter, config](std::shared_ptr<VLTAd> ad) { self->showDialog(ad, presenter, config); },
                onFailure);
            return;
        case VLTInterstitialTypeBottomSheet:
            makeLoader()->loadAds(
                requestedAdCount(config),
                [self, presenter, config](AdList ads) {
                    // The loader fails an empty page itself; one that still
                    // arrives here is the same failure.
                    if (ads.empty()) {
                        self->handleFailure(VLTError(VLTErrorCodeEmptyResponse));
                        return;
                    }
                    // A server may send more than it was asked for: the
                    // sheet shows the count asked, never more than five.
                    if (const auto asked = requestedAdCount(config); ads.size() > asked) ads.resize(asked);
                    self->showBottomSheet(ads, presenter, config);
                },
                onFailure);
            return;
        default:
            // An unknown type only logs; the delegate gets neither success nor failure.
            VLTLog("Interstitial type " + std::to_string(type_) + " shows nothing");
            return;
    }
}

void VLTInterstitialAdHandler::showDialog(const std::shared_ptr<VLTAd>& ad,
                                          const std::shared_ptr<platform::ViewController>& presenter,
                                          const std::shared_ptr<VLTInterstitialConfig>& config) {
    auto self = shared_from_this();
    presentIfPossible(presenter, [self, ad, config]() -> std::shared_ptr<platform::ViewController> {
        // The orientation is read when the screen is built, which happens only after the presenter
        // check has passed.
        auto kind = VLTInterstitialDialogKindFor(platform::Application::shared()->deviceOrientation());
        auto screen = VLTInterstitialScreenFactory::shared()->makeDialog(kind, ad, config, self);
        // A null screen from the factory becomes a code-0 failure in presentIfPossible.
        if (!screen) return nullptr;
        screen->setModalPresentationStyle(platform::ModalPresentationStyle::Custom);
        screen->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
        return screen;
    });
}

void VLTInterstitialAdHandler::showBottomSheet(const AdList& ads,
                                               const std::shared_ptr<platform::ViewController>& presenter,
                                               const std::shared_ptr<VLTInterstitialConfig>& config) {
    auto self = shared_from_this();
    presentIfPossible(presenter, [self, ads, config]() -> std::shared_ptr<platform::ViewController> {
        auto screens = VLTInterstitialScreenFactory::shared();
        auto screen = screens->makeBottomSheet(ads, config, self);
        if (!screen) return nullptr;
        // The handler keeps the transition because the screen holds it weakly; each new sheet
        // replaces the previous one.
        self->fullscreenTransition_ = screens->makeFullscreenTransition();
        screen->setTransitioningDelegate(self->fullscreenTransition_);
        screen->setModalPresentationStyle(platform::ModalPresentationStyle::Custom);
        return screen;
    });
}

void VLTInterstitialAdHandler::presentIfPossible(
    const std::shared_ptr<platform::ViewController>& presenter,
    const std::function<std::shared_ptr<platform::ViewController>()>& makeScreen) {
    // The check comes before makeScreen, so no screen is built when there is nowhere to present
    // it.
    if (!canPresentFrom(presenter)) {
        VLTLog("The interstitial is not shown: its presenting screen is not in a window or presents another");
        handleFailure(VLTError(VLTErrorCodeUnknown));
        return;
    }
    auto screen = makeScreen();
    if (!screen) {
        handleFailure(VLTError(VLTErrorCodeUnknown));
        return;
    }
    // Success is sent before present, so the delegate hears it before the presentation starts.
    handleSuccess();
    presenter->present(screen, true);
}

void VLTInterstitialAdHandler::handleSuccess() {
    // The delegate is weak: if the host has released it, the message is dropped.
    if (auto delegate = delegate_.lock()) delegate->interstitialAdHandlerDidSucceedLoadingAd(shared_from_this());
}

void VLTInterstitialAdHandler::handleFailure(const VLTError& error) {
    if (auto delegate = delegate_.lock()) delegate->interstitialAdHandlerDidFailToLoadAd(shared_from_this(), error);
}

void VLTInterstitialAdHandler::interstitialViewControllerDidFinish(
    const std::shared_ptr<platform::ViewController>& screen) {
    if (auto delegate = delegate_.lock()) delegate->interstitialViewControllerDidFinish(screen);
}

}  // namespace velotra
