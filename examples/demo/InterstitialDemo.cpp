// The demo's interstitial step: what a host hears from the interstitial handler.
#include "DemoLoop.h"
#include "InterstitialDemo.h"
#include "Internals.h"

#include <velotra/interstitial/VLTInterstitialAdHandler.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace velotra::demo {
namespace {

using ::demo::runUntil;

// The host's delegate: prints and records each message.
struct HostDelegate : VLTInterstitialAdHandlerDelegate {
    std::vector<std::string> heard;

    void interstitialAdHandlerDidSucceedLoadingAd(const std::shared_ptr<VLTInterstitialAdHandler>& handler) override {
        note("loaded (unit " + handler->unitId() + ")", "loaded");
    }
    void interstitialAdHandlerDidFailToLoadAd(const std::shared_ptr<VLTInterstitialAdHandler>&,
                                              const VLTError& error) override {
        note("failed: " + error.description(), "failed " + std::to_string(error.code()));
    }
    void interstitialViewControllerDidFinish(const std::shared_ptr<platform::ViewController>&) override {
        note("screen finished", "finished");
    }

    void note(const std::string& shown, const std::string& recorded) {
        std::printf("  host hears: %s\n", shown.c_str());
        heard.push_back(recorded);
    }
};

// Shows one interstitial of `type` from `presenter` and, when a screen came,
// prints it and closes it. Answers what the host heard.
std::vector<std::string> showOnce(std::int32_t type, const std::shared_ptr<VLTInterstitialConfig>& config,
                                  const std::shared_ptr<platform::ViewController>& presenter,
                                  const std::shared_ptr<platform::ViewController>& root) {
    auto host = std::make_shared<HostDelegate>();
    auto handler = VLTInterstitialAdHandler::create("demo-unit", type);
    handler->setDelegate(host);
    handler->show(presenter, config);
    handler.reset();  // a shown screen keeps its handler
    runUntil([&] { return !host->heard.empty(); }, 10.0);
    platform::RunLoop::main().runUntilIdle();
    if (auto screen = root->presentedViewController()) {
        screen->view()->layoutIfNeeded();
        std::printf("%s", screen->view()->description().c_str());
        ::demo::closeInterstitialScreen(screen);
        platform::RunLoop::main().runUntilIdle();
        std::printf("  presented after closing: %s\n", ::demo::yesNo(root->presentedViewController() != nullptr));
    }
    return host->heard;
}

}  // namespace

bool runInterstitialRoad() {
    std::printf("Interstitial\n");
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 812});
    auto root = std::make_shared<platform::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    std::printf(" dialog\n");
    bool dialogOk = showOnce(VLTInterstitialTypeDialog, nullptr, root, root) ==
                    std::vector<std::string>{"loaded", "finished"};

    std::printf(" bottom sheet of 3\n");
    auto config = std::make_shared<VLTInterstitialConfig>();
    config->adCount = 3;
    bool sheetOk = showOnce(VLTInterstitialTypeBottomSheet, config, root, root) ==
                   std::vector<std::string>{"loaded", "finished"};

    std::printf(" dialog from a screen in no window\n");
    auto detached = std::make_shared<platform::ViewController>();
    bool detachedOk = showOnce(VLTInterstitialTypeDialog, nullptr, detached, root) ==
                      std::vector<std::string>{"failed 0"};

    std::fflush(stdout);
    return dialogOk && sheetOk && detachedOk;
}

}  // namespace velotra::demo
