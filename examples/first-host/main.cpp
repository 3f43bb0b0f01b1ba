// A host's first road, from its own poll() loop: start the kit, register the
// user, load a page of ads, show one in a native ad view in a key window, tap
// it through the window and hear the reward. Each step prints one line; the
// program exits 1 at the first step that does not happen.
#include <velotra/core/Ad/VLTAdLoader.h>           // VLTAdLoader, VLTAd, VLTError
#include <velotra/core/Utils/VLTConstants.h>       // VLTSessionRegisteredNotification
#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>                  // the facade
#include <velotra/native/Ad/VLTNativeAdView.h>     // VLTNativeAdView, its delegate, VLTRewardResult
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace velotra;

// The host's own loop: sleeps in poll() on the kit's wake-up descriptor and
// lets the kit run whenever it has work, until `done` or `seconds` pass.
bool runHostLoop(const std::function<bool()>& done, double seconds) {
    auto& loop = platform::RunLoop::main();
    pollfd watch{loop.wakeUpFileDescriptor(), POLLIN, 0};
    if (watch.fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0) loop.runUntilIdle();   // never read or close the descriptor
    }
    return true;
}

// The host's delegate of its ad view. The first three messages must be
// written (they are pure virtual); the others are optional.
struct AdHost : VLTNativeAdViewDelegate {
    void VLTNativeAdViewWillRequestRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {
        std::puts("  the kit asks the server for the reward");
    }
    void VLTNativeAdViewDidRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad,
                                       VLTRewardResult result) override {
        // Compare `ad` with adView->ad(): a late result names the ad it was for.
        std::printf("  reward result %d for ad %s\n", static_cast<int>(result), ad->identifier().c_str());
        reward = result;
    }
    void VLTNativeAdViewDidParticipateAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override {
        // Another view showed the same ad and was rewarded: redraw this one as done.
    }
    void VLTNativeAdViewDidImpressAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override { impressed = true; }
    void VLTNativeAdViewDidClickAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>&) override { clicked = true; }

    bool impressed = false;
    bool clicked = false;
    std::optional<VLTRewardResult> reward;
};

int fail(const char* step) {
    std::printf("first-host: FAILED: %s\n", step);
    return 1;
}

int main() {
    // 1. Start: app id, environment 1 (the production inquiry page), logging on.
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("first-host", 1, /*logging=*/true));

    // 2. Register the user. Success is only ever told by this notification
    //    (a failure is a log line): a host that hears nothing sets the profile
    //    again, as a new object, a little later.
    bool registered = false;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        VLTSessionRegisteredNotification, [&](const platform::Notification&) { registered = true; });
    for (int attempt = 1; attempt <= 3 && !registered; ++attempt) {
        Velotra::setUserProfile(std::make_shared<VLTUserProfile>("user-42", 1990, VLTGenderFemale));
        runHostLoop([&] { return registered; }, 5.0 * attempt);
    }
    if (!registered) return fail("the user's session was not registered");
    std::puts("first-host: session registered");

    // 3. Load a page of ads (the unit id comes with the host's account).
    auto loader = VLTAdLoader::create("first-host-unit");
    std::optional<VLTAdLoader::AdList> ads;
    loader->loadAds(
        10, [&](VLTAdLoader::AdList page) { ads = std::move(page); },
        [&](const VLTError& error) { std::printf("  load failed: code %d\n", static_cast<int>(error.code())); });
    if (!runHostLoop([&] { return ads.has_value(); }, 10.0)) return fail("no page of ads came");
    std::printf("first-host: %zu ads loaded\n", ads->size());

    // An image ad whose "landed" event still pays, and whose landing opens in
    // the kit's own browser (landing type 3): the stay there earns the reward.
    std::shared_ptr<VLTAd> ad;
    for (const auto& candidate : *ads)
        if (candidate->creative()->type() == VLTCreativeTypeNative && candidate->creative()->landingType() == 3 &&
            candidate->getReceivableEventReward() > 0)
            ad = candidate;
    if (!ad) return fail("no ad on the page pays for a landing in the kit's browser");

    // 4. Show it: a window that is key and visible, a root controller (the
    //    kit's browser is presented from it), the ad view with a clickable title.
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 812});
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();   // a hidden window's views are never impressed and take no tap

    auto host = std::make_shared<AdHost>();   // the view holds its delegate weakly
    auto adView = VLTNativeAdView::create(platform::Rect{16, 120, 343, 200});
    auto title = std::make_shared<platform::Label>(platform::Rect{12, 12, 319, 40});
    title->setText(ad->creative()->title());
    adView->addSubview(title);
    adView->setDelegate(host);
    adView->setAd(ad);
    adView->setClickableViews({title});
    window->rootViewController()->view()->addSubview(adView);   // tracked while in the window
    if (!runHostLoop([&] { return host->impressed; }, 5.0)) return fail("the ad view was not impressed");
    std::puts("first-host: ad impressed");

    // 5. Tap it through the window (window coordinates), as a user's finger would.
    const auto centre = title->convertPointTo({title->bounds().midX(), title->bounds().midY()}, window.get());
    if (!window->tap(centre)) return fail("the tap reached nothing in the window");
    if (!runHostLoop([&] { return host->clicked; }, 5.0)) return fail("the tap was not taken as a click");
    std::puts("first-host: ad clicked; its landing opened in the kit's browser");

    // 6. Hear the reward: the browser times the stay on its page, then the kit
    //    claims the reward (0 success, 1 already given, 3 browser closed too
    //    soon, 4 network, 6 server, 8 no reward, 9 unknown).
    if (!runHostLoop([&] { return host->reward.has_value(); }, 20.0)) return fail("no reward result came");
    if (*host->reward != VLTRewardResultSuccess) return fail("the reward was not granted");
    std::puts("first-host: reward granted");

    window->rootViewController()->dismiss(false, {});   // the browser
    adView->removeFromSuperview();
    return 0;
}
