#pragma once

// Test support of the interstitial library (tests only): the handler's test
// access and a screen factory that records what it makes.

#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/interstitial/VLTInterstitialAdHandler.h>
#include <velotra/interstitial/ViewController/VLTInterstitialBaseViewController.h>
#include <velotra/interstitial/ViewController/VLTInterstitialScreenFactory.h>

#include <memory>
#include <string>
#include <vector>

namespace velotra::testing {

/// The handler's loads go through loaders that `factory` makes.
class VLTInterstitialAdHandlerTestAccess {
public:
    static void setLoaderFactory(VLTInterstitialAdHandler& handler,
                                 std::function<std::shared_ptr<VLTAdLoader>(const std::string& unitId)> factory) {
        handler.loaderFactory_ = std::move(factory);
    }
};

/// Makes plain interstitial screens and records each one with what it was given.
class RecordingInterstitialScreens : public VLTInterstitialScreenFactory {
public:
    struct Made {
        std::string kind;  // "portrait", "landscape" or "sheet"
        std::vector<std::shared_ptr<VLTAd>> ads;
        std::shared_ptr<VLTInterstitialConfig> config;
        std::weak_ptr<VLTInterstitialBaseViewController> screen;
    };

    std::shared_ptr<platform::ViewController> makeDialog(
        DialogKind kind, const std::shared_ptr<VLTAd>& ad, const std::shared_ptr<VLTInterstitialConfig>& config,
        const std::shared_ptr<VLTInterstitialViewControllerDelegate>& delegate) override {
        return record(kind == DialogKind::Landscape ? "landscape" : "portrait", {ad}, config, delegate);
    }

    std::shared_ptr<platform::ViewController> makeBottomSheet(
        const std::vector<std::shared_ptr<VLTAd>>& ads, const std::shared_ptr<VLTInterstitialConfig>& config,
        const std::shared_ptr<VLTInterstitialViewControllerDelegate>& delegate) override {
        return record("sheet", ads, config, delegate);
    }

    std::shared_ptr<platform::TransitioningDelegate> makeFullscreenTransition() override {
        return std::make_shared<platform::TransitioningDelegate>();
    }

    std::vector<Made> made;
    /// When set, every screen is refused (null) and nothing is recorded.
    bool refuses = false;

private:
    std::shared_ptr<platform::ViewController> record(
        std::string kind, std::vector<std::shared_ptr<VLTAd>> ads, const std::shared_ptr<VLTInterstitialConfig>& config,
        const std::shared_ptr<VLTInterstitialViewControllerDelegate>& delegate) {
        if (refuses) return nullptr;
        auto screen = std::make_shared<VLTInterstitialBaseViewController>(config, delegate);
        made.push_back({std::move(kind), std::move(ads), config, screen});
        return screen;
    }
};

}  // namespace velotra::testing
