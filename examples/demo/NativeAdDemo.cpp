// The native ad view as a host uses it: a window, the view with its
// clickable label, a delegate that prints what it hears.
#include "NativeAdDemo.h"

#include "DemoLoop.h"

#include <velotra/core/Models/VLTAd.h>
#include <velotra/native/Ad/VLTNativeAdView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <cstdio>
#include <optional>
#include <string>

namespace velotra::demo {

namespace {

using ::demo::runUntil;

// The host's delegate: prints every message with the ad it names.
class PrintingHost : public VLTNativeAdViewDelegate {
public:
    // Called by the view before it asks for the reward; here the call is only printed.
    void VLTNativeAdViewWillRequestRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) override {
        say("will request the reward for", ad);
    }
    void VLTNativeAdViewDidRewardForAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad,
                                       VLTRewardResult result) override {
        // The result is kept so runNativeAdRoad can stop waiting and check it against success.
        say("reward result " + std::to_string(result) + " for", ad);
        this->result = result;
    }
    void VLTNativeAdViewDidParticipateAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) override {
        say("participated", ad);
    }
    void VLTNativeAdViewDidImpressAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) override {
        say("impressed", ad);
        impressed = true;
    }
    void VLTNativeAdViewDidClickAd(VLTNativeAdView&, const std::shared_ptr<VLTAd>& ad) override {
        say("clicked", ad);
        clicked = true;
    }

    // Set by the delegate methods and polled by runNativeAdRoad's waits.
    bool impressed = false;
    bool clicked = false;
    std::optional<VLTRewardResult> result;

private:
    // Each line is flushed at once so it interleaves in order with the kit's own log output.
    static void say(const std::string& what, const std::shared_ptr<VLTAd>& ad) {
        std::printf("  [host] %s %s\n", what.c_str(), ad->identifier().c_str());
        std::fflush(stdout);
    }
};

}  // namespace

// Uses the first ad with a receivable event reward, a native creative and landing type 3. If none
// matches, the road fails without building a view.
bool runNativeAdRoad(const std::vector<std::shared_ptr<VLTAd>>& ads) {
    std::printf("Native ad view\n");
    std::shared_ptr<VLTAd> ad;
    for (const auto& candidate : ads) {
        const auto& creative = candidate->creative();
        if (candidate->getReceivableEventReward() > 0 && creative->type() == VLTCreativeTypeNative &&
            creative->landingType() == 3) {
            ad = candidate;
            break;
        }
    }
    if (!ad) {
        std::printf("  no loaded ad pays for a landing in the kit's browser\n");
        return ::demo::expect(false, "no loaded ad pays for a landing in the kit's browser");
    }

    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 812});
    auto root = std::make_shared<platform::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    auto host = std::make_shared<PrintingHost>();
    // The title label is added as a subview and made the only clickable view, so a tap on it
    // counts as a click on the ad.
    auto adView = VLTNativeAdView::create(platform::Rect{16, 120, 343, 200});
    auto title = std::make_shared<platform::Label>(platform::Rect{12, 12, 319, 40});
    title->setText(ad->creative()->title());
    adView->addSubview(title);
    adView->setDelegate(host);
    adView->setAd(ad);
    adView->setClickableViews({title});
    std::printf("  showing %s \"%s\" (%zu impression tracker(s))\n", ad->identifier().c_str(),
                ad->creative()->title().value_or("").c_str(), ad->impressionTrackingUrls().size());
    std::fflush(stdout);
    // The view enters the window only after the delegate, ad and clickable views are set, and the
    // impression wait follows.
    root->view()->addSubview(adView);

    // `ok` reflects only the impression; the click and reward are checked separately at the end.
    bool ok = runUntil([&] { return host->impressed; }, 5.0);
    if (!ok) std::printf("  the impression tracker did not see the view\n");

    // The label's centre is converted from its own coordinates to the window's, because the tap is
    // delivered at window points.
    const auto centre = title->convertPointTo(platform::Point{title->bounds().midX(), title->bounds().midY()}, window.get());
    window->tap(centre);
    // The tap opens the kit's browser, and the landing's reward outcome reaches the delegate
    // within this wait of up to 15 s.
    runUntil([&] { return host->result.has_value(); }, 15.0);
    if (auto browser = root->presentedViewController()) {
        std::printf("  the in-app browser:\n%s", browser->view()->description().c_str());
        bool closed = false;
        root->dismiss(false, [&closed] { closed = true; });
        runUntil([&] { return closed; }, 2.0);
    }
    // Removing the view from its superview ends its time in the window before the summary is
    // printed.
    adView->removeFromSuperview();
    std::printf("  the host heard: impression %s, click %s, reward result %s\n", ::demo::yesNo(host->impressed),
                ::demo::yesNo(host->clicked), host->result ? std::to_string(*host->result).c_str() : "(none)");
    std::fflush(stdout);
    // The && chain stops at the first expect that returns false, so later checks are not reported
    // once one fails.
    return ::demo::expect(ok, "the ad view was not impressed") &&
           ::demo::expect(host->clicked, "the tap through the window was not a click") &&
           ::demo::expect(host->result == VLTRewardResultSuccess, "the landing's reward was not granted");
}

}  // namespace velotra::demo
