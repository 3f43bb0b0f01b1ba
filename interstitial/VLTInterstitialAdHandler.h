#pragma once

#include <velotra/VelotraInterstitialExport.h>

#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Network/VLTError.h>
#include <velotra/interstitial/VLTInterstitialConfig.h>
#include <velotra/interstitial/ViewController/VLTInterstitialViewControllerDelegate.h>
#include <velotra/platform/UI/PresentationController.h>
#include <velotra/platform/UI/ViewController.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velotra {

class VLTAdLoader;
class VLTInterstitialAdHandler;

namespace testing {
class VLTInterstitialAdHandlerTestAccess;
}

/// `VLTInterstitialType`: what one show presents.
enum VLTInterstitialType : std::int32_t {
    /// One ad in a dialog: landscape while the device is held in landscape, else portrait.
    VLTInterstitialTypeDialog = 0,
    /// Up to five ads in a paged sheet at the bottom of the screen.
    VLTInterstitialTypeBottomSheet = 1,
};

/// The host's delegate of an interstitial handler. Every message is optional
/// (the default body does nothing) and arrives on the main thread.
class VELOTRAINTERSTITIAL_EXPORT VLTInterstitialAdHandlerDelegate {
public:
    virtual ~VLTInterstitialAdHandlerDelegate() = default;

    /// `VLTInterstitialAdHandlerDidSucceedLoadingAd:` - ads were loaded and a
    /// screen is about to be presented (sent just before the presentation).
    virtual void interstitialAdHandlerDidSucceedLoadingAd(const std::shared_ptr<VLTInterstitialAdHandler>& /*handler*/) {}

    /// `VLTInterstitialAdHandler:didFailToLoadAdWithError:` - nothing is
    /// shown: the loader's error (code 4 when the unit had no ads), or code 0
    /// when there was nowhere to present the screen.
    virtual void interstitialAdHandlerDidFailToLoadAd(const std::shared_ptr<VLTInterstitialAdHandler>& /*handler*/,
                                                      const VLTError& /*error*/) {}

    /// `VLTInterstitialViewControllerDidFinish:` - a shown screen is closing;
    /// sent before its dismissal starts.
    virtual void interstitialViewControllerDidFinish(const std::shared_ptr<platform::ViewController>& /*screen*/) {}
};

/// Shows ads on top of the host's screen with one call.
///
/// Trust: the ads come from the kit's own ad service; the host supplies only
/// the unit, the presenting controller and the look (VLTInterstitialConfig).
///
/// Threading: create and use it on the main thread; every delegate message
/// arrives on the main thread, never inside show().
///
/// Lifetime: a handler lives while the host or a shown screen holds it. A
/// load in flight keeps the handler, the presenting controller and the
/// configuration alive until the ad service answers, and the loader alive
/// through its own request, so the answer always arrives; the handler keeps
/// neither the loader nor a screen. A shown screen keeps its handler until it
/// is released after its dismissal, so the finish message reaches the host's
/// delegate even when the host let its handler go. The delegate is held weakly.
///
/// Each show() loads and presents on its own. Before telling the host that
/// ads were loaded, the handler checks that the presenting controller's view
/// is in a window and that it presents nothing else; when it is not so, the
/// host hears a failure (code 0) and no screen is made.
class VELOTRAINTERSTITIAL_EXPORT VLTInterstitialAdHandler
    : public VLTInterstitialViewControllerDelegate,
      public std::enable_shared_from_this<VLTInterstitialAdHandler> {
public:
    /// The number of ads a bottom sheet loads when the configuration names none.
    static constexpr std::uint64_t kMaxBottomSheetAds = 5;

    /// `initWithUnitId:type:`
    static std::shared_ptr<VLTInterstitialAdHandler> create(std::string unitId, std::int32_t type);

    VLTInterstitialAdHandler() = delete;
    VLTInterstitialAdHandler(const VLTInterstitialAdHandler&) = delete;
    VLTInterstitialAdHandler& operator=(const VLTInterstitialAdHandler&) = delete;
    ~VLTInterstitialAdHandler() override;

    const std::string& unitId() const { return unitId_; }
    std::int32_t type() const { return type_; }

    /// `setDelegate:` / `delegate`, held weakly.
    void setDelegate(const std::weak_ptr<VLTInterstitialAdHandlerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<VLTInterstitialAdHandlerDelegate> delegate() const { return delegate_.lock(); }

    /// The transitioning delegate of the last bottom sheet shown, kept so that
    /// it outlives the presentation (the screen holds it weakly).
    std::shared_ptr<platform::TransitioningDelegate> fullscreenTransition() const { return fullscreenTransition_; }

    /// `show:withConfig:` - loads ads for the unit and presents them from
    /// `presenter`: type 0 loads one ad into a dialog, type 1 loads
    /// `requestedAdCount(config)` ads into a bottom sheet (the first that many
    /// of what the server sends, should it send more); any other type does
    /// nothing and tells the delegate nothing. `config` may be null.
    void show(const std::shared_ptr<platform::ViewController>& presenter,
              const std::shared_ptr<VLTInterstitialConfig>& config);

    /// The number of ads a bottom sheet asks for: the configuration's adCount
    /// when it is above 0, at most 5; otherwise (and without a configuration) 5.
    static std::uint64_t requestedAdCount(const std::shared_ptr<VLTInterstitialConfig>& config);

    /// `interstitialViewControllerDidFinish:` - forwards to the host's delegate.
    void interstitialViewControllerDidFinish(const std::shared_ptr<platform::ViewController>& screen) override;

private:
    friend class testing::VLTInterstitialAdHandlerTestAccess;
    struct Passkey {};

public:
    VLTInterstitialAdHandler(Passkey, std::string unitId, std::int32_t type);

private:
    using AdList = std::vector<std::shared_ptr<VLTAd>>;

    std::shared_ptr<VLTAdLoader> makeLoader() const;
    /// `showDialogWithAd:onViewController:withConfig:` - presents the dialog of one
    /// ad on `presenter`.
    void showDialog(const std::shared_ptr<VLTAd>& ad, const std::shared_ptr<platform::ViewController>& presenter,
                    const std::shared_ptr<VLTInterstitialConfig>& config);
    /// `showBottomSheetWithAds:onViewController:withConfig:` - presents the sheet of
    /// the ads on `presenter`.
    void showBottomSheet(const AdList& ads, const std::shared_ptr<platform::ViewController>& presenter,
                         const std::shared_ptr<VLTInterstitialConfig>& config);
    /// Tells the host of the success and presents `screen`, or tells it of a
    /// failure when there is no screen or nowhere to present it.
    void presentIfPossible(const std::shared_ptr<platform::ViewController>& presenter,
                           const std::function<std::shared_ptr<platform::ViewController>()>& makeScreen);
    void handleSuccess();
    void handleFailure(const VLTError& error);

    const std::string unitId_;
    const std::int32_t type_;
    std::weak_ptr<VLTInterstitialAdHandlerDelegate> delegate_;
    std::shared_ptr<platform::TransitioningDelegate> fullscreenTransition_;
    std::function<std::shared_ptr<VLTAdLoader>(const std::string& unitId)> loaderFactory_;  // tests only
};

}  // namespace velotra
