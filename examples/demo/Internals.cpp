// The demo's view of the kit's inside (see Internals.h).
#include "Internals.h"

#include "DemoLoop.h"

#include <velotra/core/Ad/Reward/VLTLandingRewardManager.h>
#include <velotra/core/Ad/Reward/VLTRewardHandler.h>
#include <velotra/core/Ad/Tracker/VLTTracker.h>
#include <velotra/core/Ad/Video/VLTVideoAdMetadataLoader.h>
#include <velotra/core/Ad/VLTClickUrlEncoder.h>
#include <velotra/core/DependencyInjection/VelotraInternal.h>
#include <velotra/core/Lib/Insight/Data/MivoInsightEventLocalDataSource.h>
#include <velotra/core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h>
#include <velotra/core/Lib/Insight/Domain/MivoInsightGetAppInfoUseCase.h>
#include <velotra/core/Launcher/VLTLaunchInfo.h>
#include <velotra/core/Launcher/VLTLauncher.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowser.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Network/VLTParamsBuilder.h>
#include <velotra/core/Network/VLTRequestHeaders.h>
#include <velotra/core/Utils/VLTDeviceInfo.h>
#include <velotra/core/Utils/VLTStringExtra.h>
#include <velotra/core/Velotra.h>
#include <velotra/interstitial/ViewController/VLTInterstitialBaseViewController.h>
#include <velotra/interstitial/ViewController/VLTInterstitialLandscapeDialogViewController.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

namespace demo {

// Only a screen whose class derives from the interstitial base controller is dismissed. Any other
// controller, or a null pointer, makes the cast yield null, so nothing happens.
void closeInterstitialScreen(const std::shared_ptr<velotra::platform::ViewController>& screen) {
    if (auto interstitial = std::dynamic_pointer_cast<velotra::VLTInterstitialBaseViewController>(screen))
        interstitial->dismiss();
}

// Builds the landscape dialog for `ad` with its two other arguments null and presents it animated
// from `presenter`. It returns the dialog itself, so the caller can lay it out, print it and later
// close it through closeInterstitialScreen.
std::shared_ptr<velotra::platform::ViewController> presentLandscapeInterstitial(
    const std::shared_ptr<velotra::VLTAd>& ad, const std::shared_ptr<velotra::platform::ViewController>& presenter) {
    auto dialog = std::make_shared<velotra::VLTInterstitialLandscapeDialogViewController>(ad, nullptr, nullptr);
    // The custom style and cross-dissolve transition are set before present, so the presentation
    // that follows uses them.
    dialog->setModalPresentationStyle(velotra::platform::ModalPresentationStyle::Custom);
    dialog->setModalTransitionStyle(velotra::platform::ModalTransitionStyle::CrossDissolve);
    presenter->present(dialog, true);
    return dialog;
}

// Passes the kit's own answer through, so the demo needs no private header for it.
std::string resourceDirectory() {
    return velotra::MivoResource::resourceDirectory();
}

// Each fact is printed from the kit's device info in a fixed order. The default request parameters
// are then built and dumped with an indent of two spaces.
void printDeviceFacts() {
    std::printf("Device facts\n");
    std::printf("  model:         %s\n", velotra::VLTDeviceInfo::modelIdentifier().c_str());
    std::printf("  os version:    %s\n", velotra::VLTDeviceInfo::osVersion().c_str());
    std::printf("  resolution:    %s\n", velotra::VLTDeviceInfo::screenResolution().c_str());
    std::printf("  network:       %s\n", velotra::VLTDeviceInfo::networkType().c_str());
    std::printf("  locale:        %s\n", velotra::VLTDeviceInfo::locale().c_str());
    std::printf("  time zone:     %s\n", velotra::VLTDeviceInfo::timezone().c_str());
    std::printf("  user agent:    %s\n", velotra::VLTDeviceInfo::userAgent().c_str());
    std::printf("Default parameters of every request\n%s\n",
                velotra::VLTParamsBuilder::defaultParams()->build().dump(2).c_str());
}

// The headers every request to the kit's own servers carries; the bearer
// token's value is not shown.
void printDefaultHeaders() {
    std::printf("Default headers of every request to the kit's servers\n");
    // The header name is compared with sameHeaderName rather than ==, so the kit's own rule for
    // matching header names decides which value counts as the bearer token. Only that value is
    // replaced by "(redacted)".
    for (const auto& [name, value] : velotra::VLTRequestHeaders::defaultHeaders()) {
        bool secret = velotra::http::sameHeaderName(name, "Authorization");
        std::printf("  %s: %s\n", name.c_str(), secret ? "(redacted)" : value.c_str());
    }
}

void printAppInfo(velotra::MivoInsightProvider& provider, const std::string& appId) {
    // Set only by the completion callback. An error prints its description but leaves this false,
    // so the wait below runs until completion or ten seconds, whichever comes first.
    bool received = false;
    provider.getAppInfoUseCase()->execute(appId).subscribe(
        [](const std::shared_ptr<velotra::MivoInsightAppInfo>& info) {
            // A missing app id prints "(none)", and the API key is never printed, only whether one
            // arrived.
            std::printf("  app info: app id %s, period %.0f s, api key %s, filtered types:",
                        info->eventAppId().value_or("(none)").c_str(), info->eventPeriod(),
                        info->eventApiKey() ? "(received, not shown)" : "(none)");
            for (const auto& type : *info->eventTypeFilter()) std::printf(" %s", type.c_str());
            std::printf("\n");
        },
        [](const velotra::platform::Error& error) { std::printf("  app info failed: %s\n", error.description().c_str()); },
        [&received] { received = true; });
    // The subscription answers on the run loop, so the loop must be driven here, or none of the
    // three callbacks would fire before this function returns.
    runUntil([&] { return received; }, 10.0);
}

// The member order is load-bearing: `database` is declared first, so it is built before `events`
// is handed its dao(). Swapping the two fields would pass a dao from a database not yet
// constructed.
struct StoredEvents::Store {
    explicit Store(const std::string& databaseName) : database(databaseName), events(database.dao()) {}
    velotra::MivoInsightEventDatabaseImpl database;
    velotra::MivoInsightEventLocalDataSource events;
};

// The database is opened once here and kept for the life of this object, so every print() and
// count() reads through the same connection.
StoredEvents::StoredEvents(const std::string& databaseName) : store_(std::make_unique<Store>(databaseName)) {}

// Defaulted here rather than in the header because unique_ptr needs Store complete to delete it,
// and Store is only defined in this file.
StoredEvents::~StoredEvents() = default;

namespace {

// A load whose optional is empty yields an empty list, so callers always get a list and a size of
// zero rather than a missing value.
velotra::MivoInsightEventDataSource::DTOs loadStoredEvents(velotra::MivoInsightEventLocalDataSource& events) {
    return events.loadEvents().value().value_or(velotra::MivoInsightEventDataSource::DTOs{});
}

}  // namespace

// The count returned is the size of the same snapshot that was printed, so the two cannot
// disagree.
std::size_t StoredEvents::print() const {
    const auto stored = loadStoredEvents(store_->events);
    std::printf("  stored %zu events:\n", stored.size());
    // The attributes are appended after a space only when present. A missing type or name prints
    // as empty text.
    for (const auto& e : stored)
        std::printf("    %s / %s (unit %lld)%s%s\n", e.type().value_or("").c_str(), e.name().value_or("").c_str(),
                    static_cast<long long>(e.unitId()), e.attributes() ? " " : "", e.attributes().value_or("").c_str());
    return stored.size();
}

std::size_t StoredEvents::count() const {
    // A real read each time: the store's own count is kept per connection and
    // does not see the kit's connection deleting the uploaded events.
    return loadStoredEvents(store_->events).size();
}

// The URL's query is parsed into fields. An unparsable query or one without a "check" field gives
// false. Otherwise the stored check value must equal the checksum the encoder generates from the
// whole URL.
bool clickUrlMatchesChecksum(const std::string& url) {
    auto fields = velotra::mvDictionaryFromQueryComponents(url);
    if (!fields) return false;
    auto check = fields->find("check");
    return check != fields->end() && check->second == velotra::VLTClickUrlEncoder::generateChecksum(url);
}

// True while the shared auth manager still returns a token value; it says nothing about whether
// that token is valid.
bool authTokenStored() {
    return velotra::VelotraInternal::sharedInstance()->authManager()->getAuthToken().has_value();
}

namespace {

// Relays the browser's landing to the reward handler, as the native ad
// interactor does for an ad whose landing reward is its own (no event).
class DemoLandingListener : public velotra::KestradBrowserEventDelegate {
public:
    explicit DemoLandingListener(std::function<void()> onLanding) : onLanding_(std::move(onLanding)) {}
    // Every browser event other than the landing is ignored.
    void didBrowserOpened() override {}
    void didBrowserClosed() override {}
    void didPageLoaded() override {}
    void didPageLoadError() override {}
    void didUrlLoading(const std::string&) override {}
    void didDeepLinkOpened() override {}
    void didLanding() override {
        // The listener removes itself before calling back, so a second landing from the same
        // browser is not relayed and the reward is requested at most once per registration.
        velotra::KestradBrowser::sharedInstance()->removeBrowserEventDelegate(this);
        if (onLanding_) onLanding_();
    }

private:
    // Runs the reward claim; it may be empty, in which case a landing only unregisters the
    // listener.
    std::function<void()> onLanding_;
};

// The host's window with a plain root screen, as an app has one; the kit
// presents its browser over it.
std::shared_ptr<velotra::platform::ViewController> hostRootScreen() {
    // Function-local statics: the window and root are made once and live until program exit. The
    // check below attaches the root only on the first call, so every later call returns the same
    // root.
    static const auto window = std::make_shared<velotra::platform::Window>();
    static const auto root = std::make_shared<velotra::platform::ViewController>();
    if (!window->rootViewController()) {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    return root;
}

// A click on the ad, as the native ad view hands it to the facade's launcher:
// the in-app browser loads the landing page from the stand-in server over
// HTTP and times the stay on the real clock. The browser is shown as a
// view tree when asked; it closes when the reward outcome is in.
void landInBrowser(const std::string& url, const std::shared_ptr<velotra::VLTAd>& ad,
                   const std::optional<velotra::VLTRewardResult>& result, bool printScreen) {
    auto root = hostRootScreen();
    // The click URL and ad go into the launch info exactly as the native ad view would pass them.
    auto launchInfo = std::make_shared<velotra::VLTLaunchInfo>(url, ad, nullptr, false);
    const auto opened = std::chrono::steady_clock::now();
    velotra::Velotra::sharedInstance()->launcher()->open(launchInfo);
    // `result` refers to the caller's optional, which a reward callback fills while this loop
    // runs. Waiting here lets the browser stay open until the outcome is known, up to 15 s.
    runUntil([&] { return result.has_value(); }, 15.0);
    // Elapsed wall time from the launch to the outcome, measured on the steady clock so clock
    // changes do not affect it.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    std::printf("  in-app browser: outcome after %.1f s\n", seconds);
    // The browser is presented over the host root. If nothing is presented there, the close step
    // is skipped.
    if (auto browser = root->presentedViewController()) {
        if (printScreen) {
            std::printf("  the browser screen:\n%s", browser->view()->description().c_str());
        }
        bool closed = false;
        // Dismissed without animation; the two-second wait lets the completion run before the next
        // ad opens its own browser.
        root->dismiss(false, [&closed] { closed = true; });
        runUntil([&] { return closed; }, 2.0);
    }
    std::fflush(stdout);
}

// Returns a copy of `result` after at most a 15 s wait, so an empty optional means no outcome
// arrived in time.
std::optional<velotra::VLTRewardResult> waitForResult(std::optional<velotra::VLTRewardResult>& result) {
    runUntil([&] { return result.has_value(); }, 15.0);
    return result;
}

void printResult(const char* what, const std::optional<velotra::VLTRewardResult>& result) {
    if (result) {
        // The result code is printed as its integer value.
        std::printf("  %s: result code %d\n", what, static_cast<int>(*result));
    } else {
        std::printf("  %s: no result\n", what);
    }
    std::fflush(stdout);
}

}  // namespace

bool runRewardRoad(const std::vector<std::shared_ptr<velotra::VLTAd>>& ads) {
    std::printf("Trackers and rewards (%zu loaded ads)\n", ads.size());
    if (ads.empty()) {
        std::printf("  no ads loaded; nothing to track or reward\n");
        // With no ads there is nothing to drive, so the road fails at once.
        return expect(false, "no ads loaded");
    }
    auto provider = velotra::VelotraInternal::sharedInstance()->provider();
    velotra::VLTTracker tracker;
    // The request factory captures `provider` by value, so the handler builds a fresh reward
    // request from it on each claim.
    velotra::VLTRewardHandler handler([provider] { return provider->rewardRequest(); }, provider->hostFacts());
    bool ok = true;

    // Impression and click trackers of the first ad, each fired once.
    const auto& first = ads.front();
    std::printf("  %s: firing %zu impression and %zu click trackers\n", first->identifier().c_str(),
                first->impressionTrackingUrls().size(), first->clickTrackingUrls().size());
    std::fflush(stdout);
    tracker.impressed(first);
    tracker.clicked(first);
    tracker.impressed(first);  // already impressed: nothing is sent again
    runUntil([] { return false; }, 0.5);  // lets the tracker replies land (see the log)

    // Landing rewards: the manager sets the landing info; the click then opens
    // the landing in the in-app browser, which reports the completed stay. The first ad that pays its own
    // landing reward claims it from "rewards" (the native ad view does that
    // on the landing); the first ad whose landed event still pays goes through
    // the event's tracking and status check.
    bool legacyDone = false, eventDone = false;
    for (const auto& ad : ads) {
        // At most one ad is taken for each kind. An ad qualifying for both counts as the event
        // kind, because hasOpenEvent is tested first on the next line. For example, an ad with a
        // receivable event reward of 5 and a legacy native landing reward goes the event way,
        // leaving the legacy slot open for a later ad.
        const bool hasOpenEvent = !eventDone && ad->getReceivableEventReward() > 0;
        const bool legacyLanding = !legacyDone && ad->isLegacyReward() &&
                                   ad->creative()->type() == velotra::VLTCreativeTypeNative && ad->landingReward() > 0;
        if (!hasOpenEvent && !legacyLanding) continue;
        (hasOpenEvent ? eventDone : legacyDone) = true;
        auto manager = std::make_shared<velotra::VLTLandingRewardManager>(
            provider->eventProvider()->getMivoRequestEventRewardUseCase());
        std::optional<velotra::VLTRewardResult> result;
        // The encoded click URL is preferred, then the plain one, then an empty string.
        const std::string clickUrl =
            ad->creative()->encodedClickUrl().value_or(ad->creative()->clickUrl().value_or(""));
        // The first callback only prints; the second stores the landed event's outcome into
        // `result`, which the waits below watch.
        manager->attach(
            clickUrl, ad,
            [] { std::printf("  landing tracked; checking the reward\n"); },
            [&result](velotra::VLTRewardResult r) { result = r; });
        // Read after attach so the landing info the manager set is what gets printed. Each field
        // is guarded because the info, or its title, may be absent.
        auto info = velotra::KestradBrowser::sharedInstance()->landingInfo();
        std::printf("  %s: landing \"%s\", stay %lld ms, reward %lld (%s)\n", ad->identifier().c_str(),
                    info && info->title() ? info->title()->c_str() : "",
                    info ? static_cast<long long>(info->durationInMillis()) : 0LL,
                    info ? static_cast<long long>(info->reward()) : 0LL,
                    hasOpenEvent ? "landed event" : "landing reward");
        // Declared outside the branch so the local shared pointer keeps the listener alive through
        // landInBrowser. Its lambda holds `handler` and `result` by reference, and both outlive
        // this iteration's browser run.
        std::shared_ptr<DemoLandingListener> listener;
        if (!hasOpenEvent) {
            listener = std::make_shared<DemoLandingListener>([&handler, ad, &result] {
                handler.requestReward(ad, [] { std::printf("  claiming the landing reward\n"); },
                                      [&result](velotra::VLTRewardResult r) { result = r; });
            });
            velotra::KestradBrowser::sharedInstance()->addBrowserEventDelegate(listener);
        }
        std::fflush(stdout);
        // Only the event path prints the browser's view tree.
        landInBrowser(clickUrl, ad, result, hasOpenEvent);
        printResult(hasOpenEvent ? "landed event reward" : "landing reward", waitForResult(result));
        // expect is called before `&& ok`, so each check runs and reports even after an earlier
        // failure.
        ok = expect(result == velotra::VLTRewardResultSuccess,
                    hasOpenEvent ? "the landed event's reward was not granted" : "the landing reward was not granted") &&
             ok;
        // Stops as soon as one ad of each kind has been run.
        if (legacyDone && eventDone) break;
    }
    if (!legacyDone && !eventDone) std::printf("  no loaded ad pays a landing reward\n");

    // A video reward: load the creative's metadata, report the playtime, claim through the postback.
    for (const auto& ad : ads) {
        const auto type = ad->creative()->type();
        // Only a video or VAST creative with a positive action reward qualifies, and only the
        // first such ad is used, because both exits below break.
        if ((type != velotra::VLTCreativeTypeVideo && type != velotra::VLTCreativeTypeVast) || !(ad->actionReward() > 0))
            continue;
        bool loaded = false, failed = false;
        // The loader is a temporary, and its callbacks set locals by reference. The wait below
        // must therefore finish before this scope ends.
        velotra::VLTVideoAdMetadataLoader(ad->creative())
            .loadMetadata([&] { loaded = true; },
                          [&](const velotra::VLTError& error) {
                              std::printf("  video metadata failed: %s\n", error.description().c_str());
                              failed = true;
                          });
        runUntil([&] { return loaded || failed; }, 10.0);
        // A failure and a ten-second timeout both leave `loaded` false, and either one ends the
        // video step as a failure.
        if (!loaded) {
            ok = expect(false, "the video metadata did not load");
            break;
        }
        auto metadata = ad->creative()->videoAdMetadata();
        std::printf("  %s: video metadata loaded, postback %s\n", ad->identifier().c_str(),
                    metadata->postbackUrl().value_or("(none)").c_str());
        // The tracker is told the video played for 12.9 s before the reward is claimed through the
        // handler.
        tracker.videoPlayedForSeconds(12.9, ad);
        std::optional<velotra::VLTRewardResult> result;
        handler.requestReward(ad, [] { std::printf("  claiming the video reward\n"); },
                              [&result](velotra::VLTRewardResult r) { result = r; });
        printResult("video reward", waitForResult(result));
        ok = expect(result == velotra::VLTRewardResultSuccess, "the video reward was not granted") && ok;

        // Asked again: the ad is rewarded now, so the answer comes at once.
        std::optional<velotra::VLTRewardResult> again;
        // There is no wait here: printResult shows only what requestReward set before returning,
        // and "no result" otherwise. The start callback is null for this second claim.
        handler.requestReward(ad, nullptr, [&again](velotra::VLTRewardResult r) { again = r; });
        printResult("video reward again", again);
        break;
    }
    return ok;
}


}  // namespace demo
