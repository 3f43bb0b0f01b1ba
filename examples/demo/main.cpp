// The demo host: initialises the kit and walks its main road against the
// stand-in server whose addresses scripts/demo.sh puts in the environment.
#include "core/Ad/Reward/VLTLandingRewardManager.h"
#include "core/Ad/Reward/VLTRewardHandler.h"
#include "core/Ad/Tracker/VLTTracker.h"
#include "core/Ad/Video/VLTVideoAdMetadataLoader.h"
#include "core/DependencyInjection/VelotraInternal.h"
#include "core/Launcher/VLTLaunchInfo.h"
#include "core/Launcher/VLTLauncher.h"
#include "core/Lib/KestradBrowser/KestradBrowser.h"
#include "core/Lib/Insight/Data/MivoInsightEventLocalDataSource.h"
#include "core/Lib/Insight/Database/MivoInsightEventDatabaseImpl.h"
#include "core/Lib/Insight/Domain/MivoInsightGetAppInfoUseCase.h"
#include "core/Lib/Insight/MivoInsight.h"
#include "core/Lib/Insight/MivoInsightConfig.h"
#include "core/Lib/Insight/MivoInsightProvider.h"
#include "core/Network/MivoInsightServiceApiVLTRequestImpl.h"
#include "core/Network/QuorelleServiceApiVLTRequestImpl.h"
#include "core/Network/VLTRequest.h"
#include "core/Lib/Resource/MivoResource.h"
#include "core/Ad/VLTAdLoader.h"
#include "core/Ad/VLTClickUrlEncoder.h"
#include "core/Article/VLTArticleLoader.h"
#include "core/Utils/VLTStringExtra.h"
#include "core/Network/VLTParamsBuilder.h"
#include "core/Network/VLTRequestHeaders.h"
#include "core/Utils/VLTDeviceInfo.h"
#include "core/Utils/VLTLog.h"
#include "core/VLTConstants.h"
#include "core/Velotra.h"
#include "platform/RunLoop/NotificationCenter.h"
#include "platform/RunLoop/RunLoop.h"
#include "platform/Services/KeyValueStore.h"
#include "platform/UI/ViewController.h"
#include "platform/UI/Window.h"
#include "widget/VLTWidget.h"

#include "WebPageDemo.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

void printConfiguration() {
    auto facade = velotra::Velotra::sharedInstance();
    auto config = facade->config();
    std::printf("Configuration\n");
    if (!config) {
        std::printf("  (none)\n");
        return;
    }
    std::printf("  app id:        %s\n", config->appId().c_str());
    std::printf("  environment:   %d\n", static_cast<int>(config->environment()));
    std::printf("  logging:       %s\n", yesNo(config->logging()));
    std::printf("  widget:        %s\n", yesNo(config->enableWidget()));
    std::printf("  app group:     %s\n", config->appGroupId().value_or("(none)").c_str());
    std::printf("  autoplay type: %d\n", static_cast<int>(facade->autoplayType()));
    std::printf("  resources:     %s\n", velotra::MivoResource::resourceDirectory().c_str());
}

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
    for (const auto& [name, value] : velotra::VLTRequestHeaders::defaultHeaders()) {
        bool secret = velotra::http::sameHeaderName(name, "Authorization");
        std::printf("  %s: %s\n", name.c_str(), secret ? "(redacted)" : value.c_str());
    }
}

// --- Session and points: register the user, then read the point service ---

// Drives the main run loop until `done` or `seconds` pass.
bool runUntil(const std::function<bool()>& done, double seconds) {
    auto& loop = velotra::platform::RunLoop::main();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        loop.runFor(velotra::platform::seconds(0.05));
    }
    return true;
}

bool runSessionRoad() {
    auto facade = velotra::Velotra::sharedInstance();
    bool registered = false;
    auto observer = velotra::platform::NotificationCenter::defaultCenter().addObserver(
        velotra::VLTSessionRegisteredNotification,
        [&registered](const velotra::platform::Notification&) { registered = true; });

    auto profile = std::make_shared<velotra::VLTUserProfile>("demo-user-42", 1990, velotra::VLTGenderFemale);
    std::printf("Setting the user profile (user id %s)\n", profile->userId().value_or("").c_str());
    std::fflush(stdout);
    velotra::Velotra::setUserProfile(profile);
    if (!runUntil([&] { return registered; }, 15.0)) {
        std::printf("  session registration failed (see the log)\n");
        return false;
    }
    auto current = facade->userProfile();
    auto session = current ? current->session() : nullptr;
    std::printf("Session registered\n");
    std::printf("  device id:     %s\n", session ? session->deviceId().value_or("(none)").c_str() : "(none)");
    std::printf("  session key:   %s\n", current && current->isSessionRegistered() ? "(received, not shown)" : "(none)");
    std::fflush(stdout);

    bool balanceDone = false, configDone = false, ok = true;
    facade->getCurrentPoint(
        [&](std::int32_t point) {
            std::printf("Point balance: %d\n", static_cast<int>(point));
            balanceDone = true;
        },
        [&](const velotra::platform::Error& error) {
            std::printf("Point balance failed: %s\n", error.description().c_str());
            balanceDone = true;
            ok = false;
        });
    runUntil([&] { return balanceDone; }, 10.0);
    std::fflush(stdout);
    facade->getPointConfig(
        [&](const velotra::VLTPointConfig& pointConfig) {
            std::printf("Point configuration\n");
            std::printf("  min redeem:    %d\n", static_cast<int>(pointConfig.minRedeemAmount()));
            std::printf("  auto redeem:   %s\n", yesNo(pointConfig.autoRedeem()));
            std::printf("  point rate:    %d\n", static_cast<int>(pointConfig.pointRate()));
            configDone = true;
        },
        [&](const velotra::platform::Error& error) {
            std::printf("Point configuration failed: %s\n", error.description().c_str());
            configDone = true;
            ok = false;
        });
    runUntil([&] { return configDone; }, 10.0);
    std::fflush(stdout);
    return ok && balanceDone && configDone;
}

// --- Analytics: the host builds the module, records events, sees them uploaded ---

// The stand-in server's origin ("http://127.0.0.1:<port>"), from the address
// that scripts/demo.sh gives the campaign API.
std::string standinOrigin() {
    const char* url = std::getenv("VELOTRA_CAMPAIGN_URL");
    std::string text = url ? url : "";
    auto scheme = text.find("://");
    if (scheme == std::string::npos) return text;
    auto path = text.find('/', scheme + 3);
    return path == std::string::npos ? text : text.substr(0, path);
}

bool runInsightRoad() {
    const std::string origin = standinOrigin();
    const std::string databaseName = "demo-insight.db";
    std::printf("Analytics (screen service %s/screen, event service %s/events)\n", origin.c_str(), origin.c_str());
    auto screen = std::make_shared<velotra::QuorelleServiceApiVLTRequestImpl>(
        velotra::VLTRequest::requestWithBaseUrl(origin + "/screen"));
    auto upload = std::make_shared<velotra::MivoInsightServiceApiVLTRequestImpl>(
        velotra::VLTRequest::requestWithBaseUrl(origin + "/events"));
    velotra::MivoInsightProvider provider(velotra::MivoInsightConfig::config(1, "7", databaseName), upload, screen);

    // The provider asked for the app info when it was built; ask once more to show it.
    bool received = false;
    provider.getAppInfoUseCase()->execute("7").subscribe(
        [](const std::shared_ptr<velotra::MivoInsightAppInfo>& info) {
            std::printf("  app info: app id %s, period %.0f s, api key %s, filtered types:",
                        info->eventAppId().value_or("(none)").c_str(), info->eventPeriod(),
                        info->eventApiKey() ? "(received, not shown)" : "(none)");
            for (const auto& type : *info->eventTypeFilter()) std::printf(" %s", type.c_str());
            std::printf("\n");
        },
        [](const velotra::platform::Error& error) { std::printf("  app info failed: %s\n", error.description().c_str()); },
        [&received] { received = true; });
    runUntil([&] { return received; }, 10.0);
    runUntil([] { return false; }, 0.2);  // lets the module's own app-info reply land

    auto insight = provider.mivoInsight();
    insight->trackEvent("view", "home");
    insight->trackEvent("click", "banner", velotra::Json{{"position", 2}, {"label", "Spring sale"}});
    insight->trackEvent("view", "detail", "77");
    insight->trackEvent("debug", "filtered by the server");

    velotra::MivoInsightEventDatabaseImpl reader(databaseName);
    velotra::MivoInsightEventLocalDataSource store(reader.dao());
    auto stored = store.loadEvents().value().value_or(velotra::MivoInsightEventDataSource::DTOs{});
    std::printf("  stored %zu events:\n", stored.size());
    for (const auto& e : stored)
        std::printf("    %s / %s (unit %lld)%s%s\n", e.type().value_or("").c_str(), e.name().value_or("").c_str(),
                    static_cast<long long>(e.unitId()), e.attributes() ? " " : "", e.attributes().value_or("").c_str());
    std::fflush(stdout);
    bool uploaded = runUntil([&] { return store.loadEvents().value().value_or(stored).empty(); }, 15.0);
    std::printf("  %s\n", uploaded ? "uploaded; the store is empty again" : "not uploaded (see the log)");
    std::fflush(stdout);
    return uploaded && stored.size() == 3;
}

// --- Ad supply: two pages of ads and one of articles, each with its encoded click URL ---

// The value of `name` in the query of `url`, or "(none)".
std::string queryValueOf(const std::string& url, const std::string& name) {
    auto fields = velotra::mvDictionaryFromQueryComponents(url);
    if (!fields) return "(none)";
    auto it = fields->find(name);
    return it == fields->end() ? "(none)" : it->second;
}

// Prints a click URL and whether its check value matches its twelve signed fields.
bool printClickUrl(const std::optional<std::string>& url) {
    std::printf("      click: %s\n", url ? url->c_str() : "(not encoded)");
    const bool matches = url && queryValueOf(*url, "check") == velotra::VLTClickUrlEncoder::generateChecksum(*url);
    std::printf("      check: %s\n", matches ? "matches the twelve signed fields" : "does NOT match");
    return matches;
}

bool runAdSupplyRoad() {
    const std::string unit = "demo-unit";
    std::printf("Ad supply (unit %s)\n", unit.c_str());
    bool ok = true;
    auto ads = velotra::VLTAdLoader::create(unit);
    for (int page = 1; page <= 2; ++page) {
        bool done = false;
        auto onSuccess = [&](velotra::VLTAdLoader::AdList list) {
            std::printf("  ads page %d: %zu ads, next cursor %s\n", page, list.size(),
                        ads->cursor().value_or("(none)").c_str());
            for (const auto& ad : list) {
                std::printf("    ad %s (%s, reward %.0f): %s\n", ad->Id().value_or("?").c_str(),
                            velotra::VLTRevenueTypeMap::getStringType(ad->revenueType()).value_or("?").c_str(),
                            ad->reward(), ad->creative()->title().value_or("").c_str());
                ok = printClickUrl(ad->creative()->encodedClickUrl()) && ok;
            }
            done = true;
        };
        auto onFailure = [&](const velotra::VLTError& error) {
            std::printf("  ads page %d failed: %s\n", page, error.description().c_str());
            ok = false;
            done = true;
        };
        if (page == 1)
            ads->loadAds(3, onSuccess, onFailure);
        else
            ads->loadNextAds(3, onSuccess, onFailure);
        ok = runUntil([&] { return done; }, 10.0) && ok;
        std::fflush(stdout);
    }

    bool done = false;
    auto articles = velotra::VLTArticleLoader::create(unit);
    articles->loadArticles(
        2,
        [&](velotra::VLTArticleLoader::ArticleList list) {
            std::printf("  articles page 1: %zu articles, next query key %s\n", list.size(),
                        articles->queryKey().value_or("(none)").c_str());
            for (const auto& article : list) {
                std::printf("    article %s (%s): %s\n", article->Id().value_or("?").c_str(),
                            article->channel()->name().value_or("?").c_str(),
                            article->creative()->title().value_or("").c_str());
                ok = printClickUrl(article->creative()->encodedClickUrl()) && ok;
            }
            done = true;
        },
        [&](const velotra::VLTError& error) {
            std::printf("  articles failed: %s\n", error.description().c_str());
            ok = false;
            done = true;
        });
    ok = runUntil([&] { return done; }, 10.0) && ok;
    std::fflush(stdout);
    return ok;
}


// --- Trackers and rewards: goes on from the loaded ads ---

// Relays the browser's landing to the reward handler, as the native ad
// interactor does for an ad whose landing reward is its own (no event).
class DemoLandingListener : public velotra::KestradBrowserEventDelegate {
public:
    explicit DemoLandingListener(std::function<void()> onLanding) : onLanding_(std::move(onLanding)) {}
    void didBrowserOpened() override {}
    void didBrowserClosed() override {}
    void didPageLoaded() override {}
    void didPageLoadError() override {}
    void didUrlLoading(const std::string&) override {}
    void didDeepLinkOpened() override {}
    void didLanding() override {
        velotra::KestradBrowser::sharedInstance()->removeBrowserEventDelegate(this);
        if (onLanding_) onLanding_();
    }

private:
    std::function<void()> onLanding_;
};

// The host's window with a plain root screen, as an app has one; the kit
// presents its browser over it.
std::shared_ptr<velotra::platform::ViewController> hostRootScreen() {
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
    auto launchInfo = std::make_shared<velotra::VLTLaunchInfo>(url, ad, nullptr, false);
    const auto opened = std::chrono::steady_clock::now();
    velotra::Velotra::sharedInstance()->launcher()->open(launchInfo);
    runUntil([&] { return result.has_value(); }, 15.0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    std::printf("  in-app browser: outcome after %.1f s\n", seconds);
    if (auto browser = root->presentedViewController()) {
        if (printScreen) {
            std::printf("  the browser screen:\n%s", browser->view()->description().c_str());
        }
        bool closed = false;
        root->dismiss(false, [&closed] { closed = true; });
        runUntil([&] { return closed; }, 2.0);
    }
    std::fflush(stdout);
}

std::optional<velotra::VLTRewardResult> waitForResult(std::optional<velotra::VLTRewardResult>& result) {
    runUntil([&] { return result.has_value(); }, 15.0);
    return result;
}

void printResult(const char* what, const std::optional<velotra::VLTRewardResult>& result) {
    if (result) {
        std::printf("  %s: result code %d\n", what, static_cast<int>(*result));
    } else {
        std::printf("  %s: no result\n", what);
    }
    std::fflush(stdout);
}

// Loads every page of the unit's ads, as the ad-supply step does.
std::vector<std::shared_ptr<velotra::VLTAd>> loadAllAds(const std::string& unit) {
    std::vector<std::shared_ptr<velotra::VLTAd>> all;
    auto loader = velotra::VLTAdLoader::create(unit);
    for (int page = 1; page <= 5; ++page) {
        bool done = false, more = false;
        auto onSuccess = [&](velotra::VLTAdLoader::AdList list) {
            all.insert(all.end(), list.begin(), list.end());
            more = loader->cursor().has_value();
            done = true;
        };
        auto onFailure = [&](const velotra::VLTError&) { done = true; };
        if (page == 1)
            loader->loadAds(3, onSuccess, onFailure);
        else
            loader->loadNextAds(3, onSuccess, onFailure);
        if (!runUntil([&] { return done; }, 10.0) || !more) break;
    }
    return all;
}

bool runRewardRoad() {
    const auto ads = loadAllAds("demo-unit");
    std::printf("Trackers and rewards (%zu loaded ads)\n", ads.size());
    if (ads.empty()) {
        std::printf("  no ads loaded; nothing to track or reward\n");
        return false;
    }
    auto provider = velotra::VelotraInternal::sharedInstance()->provider();
    velotra::VLTTracker tracker;
    velotra::VLTRewardHandler handler;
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
        const bool hasOpenEvent = !eventDone && ad->getReceivableEventReward() > 0;
        const bool legacyLanding = !legacyDone && ad->isLegacyReward() &&
                                   ad->creative()->type() == velotra::VLTCreativeTypeNative && ad->landingReward() > 0;
        if (!hasOpenEvent && !legacyLanding) continue;
        (hasOpenEvent ? eventDone : legacyDone) = true;
        auto manager = std::make_shared<velotra::VLTLandingRewardManager>(
            provider->eventProvider()->getMivoRequestEventRewardUseCase());
        std::optional<velotra::VLTRewardResult> result;
        const std::string clickUrl =
            ad->creative()->encodedClickUrl().value_or(ad->creative()->clickUrl().value_or(""));
        manager->attach(
            clickUrl, ad,
            [] { std::printf("  landing tracked; checking the reward\n"); },
            [&result](velotra::VLTRewardResult r) { result = r; });
        auto info = velotra::KestradBrowser::sharedInstance()->landingInfo();
        std::printf("  %s: landing \"%s\", stay %lld ms, reward %lld (%s)\n", ad->identifier().c_str(),
                    info && info->title() ? info->title()->c_str() : "",
                    info ? static_cast<long long>(info->durationInMillis()) : 0LL,
                    info ? static_cast<long long>(info->reward()) : 0LL,
                    hasOpenEvent ? "landed event" : "landing reward");
        std::shared_ptr<DemoLandingListener> listener;
        if (!hasOpenEvent) {
            listener = std::make_shared<DemoLandingListener>([&handler, ad, &result] {
                handler.requestReward(ad, [] { std::printf("  claiming the landing reward\n"); },
                                      [&result](velotra::VLTRewardResult r) { result = r; });
            });
            velotra::KestradBrowser::sharedInstance()->addBrowserEventDelegate(listener);
        }
        std::fflush(stdout);
        landInBrowser(clickUrl, ad, result, hasOpenEvent);
        printResult(hasOpenEvent ? "landed event reward" : "landing reward", waitForResult(result));
        ok = ok && result == velotra::VLTRewardResultSuccess;
        if (legacyDone && eventDone) break;
    }
    if (!legacyDone && !eventDone) std::printf("  no loaded ad pays a landing reward\n");

    // A video reward: load the creative's metadata, report the playtime, claim through the postback.
    for (const auto& ad : ads) {
        const auto type = ad->creative()->type();
        if ((type != velotra::VLTCreativeTypeVideo && type != velotra::VLTCreativeTypeVast) || !(ad->actionReward() > 0))
            continue;
        bool loaded = false, failed = false;
        velotra::VLTVideoAdMetadataLoader(ad->creative())
            .loadMetadata([&] { loaded = true; },
                          [&](const velotra::VLTError& error) {
                              std::printf("  video metadata failed: %s\n", error.description().c_str());
                              failed = true;
                          });
        runUntil([&] { return loaded || failed; }, 10.0);
        if (!loaded) {
            ok = false;
            break;
        }
        auto metadata = ad->creative()->videoAdMetadata();
        std::printf("  %s: video metadata loaded, postback %s\n", ad->identifier().c_str(),
                    metadata->postbackUrl().value_or("(none)").c_str());
        tracker.videoPlayedForSeconds(12.9, ad);
        std::optional<velotra::VLTRewardResult> result;
        handler.requestReward(ad, [] { std::printf("  claiming the video reward\n"); },
                              [&result](velotra::VLTRewardResult r) { result = r; });
        printResult("video reward", waitForResult(result));
        ok = ok && result == velotra::VLTRewardResultSuccess;

        // Asked again: the ad is rewarded now, so the answer comes at once.
        std::optional<velotra::VLTRewardResult> again;
        handler.requestReward(ad, nullptr, [&again](velotra::VLTRewardResult r) { again = r; });
        printResult("video reward again", again);
        break;
    }
    return ok;
}

// --- Widget: a second process that shares the app group takes the profile over ---

constexpr const char* kDemoAppGroup = "group.velotra.demo";
constexpr const char* kWidgetProcessArgument = "--widget-process";

std::shared_ptr<velotra::VLTConfig> demoConfig() {
    auto config = std::make_shared<velotra::VLTConfig>("velotra-demo-app", 1, true);
    config->setAppGroupId(std::string(kDemoAppGroup));
    config->setEnableWidget(true);
    return config;
}

// The widget's process: the same configuration, then the widget's login.
int runAsWidgetProcess() {
    velotra::Velotra::initializeWithConfig(demoConfig());
    velotra::VLTWidget widget;
    auto stored = widget.userProfile(kDemoAppGroup);
    std::printf("  [widget process] stored profile: %s\n",
                stored ? stored->userId().value_or("(no user id)").c_str() : "(none)");
    std::printf("  [widget process] isLoggedIn before login: %s\n", yesNo(widget.isLoggedIn()));
    widget.login(kDemoAppGroup);
    std::printf("  [widget process] isLoggedIn after login:  %s\n", yesNo(widget.isLoggedIn()));
    std::fflush(stdout);
    return 0;
}

// Starts this program again as the widget's process (same environment, so
// the same data directory) and waits for it.
bool runWidgetProcess() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::string program = "/proc/self/exe";
    std::string argument = kWidgetProcessArgument;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        std::printf("  the widget's process did not start\n");
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runWidgetRoad() {
    std::printf("Widget (app group %s)\n", kDemoAppGroup);
    bool ok = runWidgetProcess();
    auto token = velotra::VelotraInternal::sharedInstance()->authManager()->getAuthToken();
    std::printf("  [app] token still stored after the widget's login: %s\n", yesNo(token.has_value()));
    std::fflush(stdout);
    return ok && token.has_value();
}

// The host app signs out: the widget's stored profile goes with it.
bool runSignOutRoad() {
    std::printf("Signing out\n");
    velotra::Velotra::setUserProfile(nullptr);
    auto archive = velotra::platform::KeyValueStore::suite(kDemoAppGroup)->data(velotra::Velotra::kWidgetUserProfileKey);
    std::printf("  [app] widget's stored profile removed: %s\n", yesNo(!archive));
    bool ok = runWidgetProcess();
    return ok && !archive;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == kWidgetProcessArgument) return runAsWidgetProcess();
    std::printf("Velotra demo\n");
    std::printf("Velotra %s (version number %.1f, SDK version %s)\n", velotra::VelotraVersionString,
                velotra::VelotraVersionNumber, velotra::VLT_SDK_VERSION);

    velotra::Velotra::initializeWithConfig(demoConfig());
    std::fflush(stdout);  // log lines go to stderr; keep the two in order
    velotra::VLTLog("kit initialised for velotra-demo-app");
    printConfiguration();
    printDeviceFacts();
    printDefaultHeaders();
    std::fflush(stdout);

    bool sessionOk = runSessionRoad();
    printDefaultHeaders();  // now with the session's bearer token
    bool widgetOk = runWidgetRoad();
    bool insightOk = runInsightRoad();
    bool adSupplyOk = runAdSupplyRoad();
    bool rewardOk = runRewardRoad();
    bool webPageOk = velotra::demo::runWebPageRoad(standinOrigin());

    bool signOutOk = runSignOutRoad();

    velotra::platform::RunLoop::main().runUntilIdle();
    return sessionOk && widgetOk && insightOk && adSupplyOk && rewardOk && webPageOk && signOutOk ? 0 : 1;
}
