// The demo's interstitial step: what a host hears from the interstitial
// handler, and what a user does on its screens (through the window).
#include "DemoLoop.h"
#include "InterstitialDemo.h"
#include "Internals.h"

#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/interstitial/VLTInterstitialAdHandler.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/CollectionView.h>
#include <velotra/platform/UI/PageControl.h>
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

// The first view of class V in `view`'s subtree (depth first, back to front).
template <class V>
std::shared_ptr<V> find(const std::shared_ptr<platform::View>& view) {
    if (auto found = std::dynamic_pointer_cast<V>(view)) return found;
    for (const auto& sub : view->subviews())
        if (auto found = find<V>(sub)) return found;
    return nullptr;
}

// A pan at the window as a finger makes it: down at `from`, through two
// steps to `from` + `by`, lifted there moving at `velocity` points per second.
void swipe(platform::Window& window, platform::Point from, platform::Point by, platform::Point velocity) {
    window.beginPan(from);
    window.movePan(platform::Point{from.x + by.x / 2, from.y + by.y / 2});
    window.movePan(platform::Point{from.x + by.x, from.y + by.y});
    window.endPan(platform::Point{from.x + by.x, from.y + by.y}, velocity);
    platform::RunLoop::main().runUntilIdle();
}

// A bottom sheet of five ads: the user pages to the last card and one back
// with flicks on the cards, then closes the sheet by dragging the cards down.
bool showPagedSheet(const std::shared_ptr<platform::ViewController>& root) {
    auto host = std::make_shared<HostDelegate>();
    auto handler = VLTInterstitialAdHandler::create("demo-unit", VLTInterstitialTypeBottomSheet);
    handler->setDelegate(host);
    handler->show(root, nullptr);  // no configuration: five ads
    handler.reset();
    runUntil([&] { return !host->heard.empty(); }, 10.0);
    platform::RunLoop::main().runUntilIdle();
    auto screen = root->presentedViewController();
    if (!screen) return false;
    screen->view()->layoutIfNeeded();
    auto window = screen->view()->window();
    auto cards = find<platform::CollectionView>(screen->view());
    auto pages = find<platform::PageControl>(screen->view());
    if (!window || !cards || !pages) return false;
    std::printf("%s", screen->view()->description().c_str());

    // The middle of the cards, in the window.
    const platform::Rect shown = cards->bounds();
    const platform::Point middle = cards->convertPointTo(platform::Point{shown.midX(), shown.midY()}, nullptr);
    std::vector<int> seen{pages->currentPage()};
    std::printf("  %d cards, showing card %d\n", pages->numberOfPages(), pages->currentPage() + 1);
    for (int i = 1; i < pages->numberOfPages(); ++i) {
        swipe(*window, middle, platform::Point{-60, 0}, platform::Point{-700, 0});  // a flick to the left
        seen.push_back(pages->currentPage());
        std::printf("  flicked left: card %d (carousel at x %.0f)\n", pages->currentPage() + 1, cards->contentOffset().x);
    }
    swipe(*window, middle, platform::Point{60, 0}, platform::Point{700, 0});  // and one back
    seen.push_back(pages->currentPage());
    std::printf("  flicked right: card %d\n", pages->currentPage() + 1);

    swipe(*window, middle, platform::Point{0, 150}, platform::Point{0, 900});  // the cards dragged down
    std::printf("  dragged down 150 points on the cards; presented after closing: %s\n",
                ::demo::yesNo(root->presentedViewController() != nullptr));
    const std::vector<int> expected{0, 1, 2, 3, 4, 3};
    return host->heard == std::vector<std::string>{"loaded", "finished"} && seen == expected &&
           root->presentedViewController() == nullptr;
}

// The landscape dialog, on a landscape window, for the first ad of the unit.
bool showLandscapeDialog() {
    std::shared_ptr<VLTAd> ad;
    bool answered = false;
    auto loader = VLTAdLoader::create("demo-unit");
    loader->loadAd([&](std::shared_ptr<VLTAd> loaded) {
                       ad = std::move(loaded);
                       answered = true;
                   },
                   [&](const VLTError&) { answered = true; });
    runUntil([&] { return answered; }, 10.0);
    if (!ad) return false;

    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 812, 375});
    auto root = std::make_shared<platform::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto screen = ::demo::presentLandscapeInterstitial(ad, root);
    platform::RunLoop::main().runUntilIdle();
    screen->view()->layoutIfNeeded();
    std::printf("%s", screen->view()->description().c_str());
    const bool landscape = screen->view()->bounds().width() > screen->view()->bounds().height();
    ::demo::closeInterstitialScreen(screen);
    platform::RunLoop::main().runUntilIdle();
    std::printf("  presented after closing: %s\n", ::demo::yesNo(root->presentedViewController() != nullptr));
    return landscape && root->presentedViewController() == nullptr;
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

    std::printf(" bottom sheet of 5, paged through and closed by a drag\n");
    bool sheetOk = showPagedSheet(root);

    std::printf(" dialog from a screen in no window\n");
    auto detached = std::make_shared<platform::ViewController>();
    bool detachedOk = showOnce(VLTInterstitialTypeDialog, nullptr, detached, root) ==
                      std::vector<std::string>{"failed 0"};

    std::printf(" landscape dialog\n");
    bool landscapeOk = showLandscapeDialog();
    window->makeKeyAndVisible();

    std::fflush(stdout);
    return ::demo::expect(dialogOk, "the dialog was not loaded and finished") &&
           ::demo::expect(sheetOk, "the bottom sheet was not paged through and closed by a drag") &&
           ::demo::expect(detachedOk, "a dialog from a screen in no window did not fail with code 0") &&
           ::demo::expect(landscapeOk, "the landscape dialog was not shown in landscape and closed");
}

}  // namespace velotra::demo
