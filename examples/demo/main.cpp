// The demo host: initialises the kit and walks its main road against the
// stand-in server whose addresses scripts/demo.sh puts in the environment.
#include "DemoLoop.h"
#include "Internals.h"

#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/core/Article/VLTArticleLoader.h>
#include <velotra/core/Lib/Insight/MivoInsight.h>
#include <velotra/core/Lib/Insight/MivoInsightConfig.h>
#include <velotra/core/Lib/Insight/MivoInsightProvider.h>
#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApiVLTRequestImpl.h>
#include <velotra/core/Lib/Insight/Network/QuorelleServiceApiVLTRequestImpl.h>
#include <velotra/core/Models/VLTRevenueTypeMap.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/KeyValueStore.h>
#include <velotra/widget/VLTWidget.h>

#include "FeedDemo.h"
#include "InterstitialDemo.h"
#include "NativeAdDemo.h"
#include "ScreensDemo.h"
#include "VideoDemo.h"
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

// Declared for posix_spawn, so the widget's process gets this process's environment.
extern char** environ;

namespace {

using demo::expect;
using demo::runUntil;
using demo::yesNo;

// Prints the facade's configuration. When there is none, it prints "(none)" and returns.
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
    std::printf("  resources:     %s\n", demo::resourceDirectory().c_str());
}

// MARK: Session and points: register the user, then read the point service

bool runSessionRoad() {
    // The observer is added before setUserProfile, so the registration notification cannot arrive
    // before anyone listens. Registration gets up to 15 seconds.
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
        return expect(false, "the session was not registered");
    }
    auto current = facade->userProfile();
    auto session = current ? current->session() : nullptr;
    std::printf("Session registered\n");
    std::printf("  device id:     %s\n", session ? session->deviceId().value_or("(none)").c_str() : "(none)");
    // Only whether a session is registered is printed, never the key itself.
    std::printf("  session key:   %s\n", current && current->isSessionRegistered() ? "(received, not shown)" : "(none)");
    std::fflush(stdout);

    // The balance and the point configuration are asked for one after the other, each waited on
    // for up to 10 seconds. Either callback sets its done flag, and an error also clears `ok`.
    bool balanceDone = false, configDone = false, ok = true;
    facade->getCurrentPoint(
        [&](std::int64_t point) {
            std::printf("Point balance: %lld\n", static_cast<long long>(point));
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
    // The two checks tell "no answer before the timeout" apart from "answered with an error".
    return expect(balanceDone && configDone, "the point service did not answer") &&
           expect(ok, "the point service answered with an error");
}

// MARK: Analytics: the host builds the module, records events, sees them uploaded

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

// Builds the analytics provider with request objects for origin + "/screen" and origin + "/events"
// and a config naming databaseName. It then records four events. The check requires the local
// store to hold exactly three of them and to be emptied by upload within 15 seconds.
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
    demo::printAppInfo(provider, "7");
    // The predicate never holds, so this simply turns the run loop for 0.2 seconds.
    runUntil([] { return false; }, 0.2);  // lets the module's own app-info reply land

    auto insight = provider.mivoInsight();
    insight->trackEvent("view", "home");
    insight->trackEvent("click", "banner", velotra::Json{{"position", 2}, {"label", "Spring sale"}});
    insight->trackEvent("view", "detail", "77");
    insight->trackEvent("debug", "filtered by the server");

    const demo::StoredEvents store(databaseName);  // one connection for every look
    const std::size_t stored = store.print();
    std::fflush(stdout);
    bool uploaded = runUntil([&] { return store.count() == 0; }, 15.0);
    std::printf("  %s\n", uploaded ? "uploaded; the store is empty again" : "not uploaded (see the log)");
    std::fflush(stdout);
    // The count of 3 is taken right after recording, before any upload wait, while four events
    // were recorded.
    return expect(stored == 3, "the store did not keep exactly the three events the server takes") &&
           expect(uploaded, "the stored events were not uploaded");
}

// MARK: Ad supply: two pages of ads and one of articles, each with its encoded click URL

// Prints a click URL and whether its check value matches its twelve signed fields.
bool printClickUrl(const std::optional<std::string>& url) {
    // A missing click URL prints "(not encoded)" and counts as a mismatch.
    std::printf("      click: %s\n", url ? url->c_str() : "(not encoded)");
    const bool matches = url && demo::clickUrlMatchesChecksum(*url);
    std::printf("      check: %s\n", matches ? "matches the twelve signed fields" : "does NOT match");
    return matches;
}

// Loads two pages of 3 ads with one loader, using loadAds for the first page and loadNextAds for
// the second. It then loads one page of 2 articles. Each ad and article's click URL is checked,
// and `check && ok` keeps every URL printed after a mismatch.
bool runAdSupplyRoad() {
    const std::string unit = "demo-unit";
    std::printf("Ad supply (unit %s)\n", unit.c_str());
    bool ok = true;
    auto ads = velotra::VLTAdLoader::create(unit);
    for (int page = 1; page <= 2; ++page) {
        bool done = false;
        // The callbacks capture `page` and `done` by reference. They are rebuilt on each loop
        // pass, so each page has its own flag.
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
        // A timeout alone fails the road, even when neither callback ever ran.
        ok = expect(runUntil([&] { return done; }, 10.0), "a page of ads did not come") && ok;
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
    ok = expect(runUntil([&] { return done; }, 10.0), "the page of articles did not come") && ok;
    std::fflush(stdout);
    return expect(ok, "a page failed or a click URL's check value did not match");
}


// MARK: Trackers and rewards: goes on from the loaded ads

// Loads every page of the unit's ads, as the ad-supply step does.
std::vector<std::shared_ptr<velotra::VLTAd>> loadAllAds(const std::string& unit) {
    // Loads up to 5 pages of 3 ads with one loader. It stops early on a timeout, on a failure
    // (which leaves `more` false), or when the loader has no cursor after a page. It returns
    // whatever was gathered, which may be empty.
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

// MARK: Widget: a second process that shares the app group takes the profile over

constexpr const char* kDemoAppGroup = "group.velotra.demo";
constexpr const char* kWidgetProcessArgument = "--widget-process";

// Both the app and the widget's process use this configuration, so both name the same app group
// with the widget enabled.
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

// Runs the widget's process first, then checks in this process that the auth token is still stored
// after the widget logged in.
bool runWidgetRoad() {
    std::printf("Widget (app group %s)\n", kDemoAppGroup);
    bool ok = runWidgetProcess();
    const bool token = demo::authTokenStored();
    std::printf("  [app] token still stored after the widget's login: %s\n", yesNo(token));
    std::fflush(stdout);
    return expect(ok, "the widget's process failed") &&
           expect(token, "the app's token was not stored after the widget's login");
}

// The host app signs out: the widget's stored profile goes with it.
bool runSignOutRoad() {
    std::printf("Signing out\n");
    velotra::Velotra::setUserProfile(nullptr);
    auto archive = velotra::platform::KeyValueStore::suite(kDemoAppGroup)->data(velotra::Velotra::kWidgetUserProfileKey);
    std::printf("  [app] widget's stored profile removed: %s\n", yesNo(!archive));
    bool ok = runWidgetProcess();
    return expect(!archive, "signing out left the widget's stored profile") &&
           expect(ok, "the widget's process failed after signing out");
}

// One line per road at the end of the run: passed, or failed and why.
class Verdicts {
public:
    // Clears the shared failure text, walks the road, and then keeps whatever reason the road left
    // there. A failed road that left no reason gets "see the lines above".
    void run(const char* road, const std::function<bool()>& walk) {
        demo::roadFailure().clear();
        const bool passed = walk();
        std::string why = demo::roadFailure();
        if (!passed && why.empty()) why = "see the lines above";
        roads_.push_back({road, passed, std::move(why)});
    }

    // Prints the verdicts; true when every road passed.
    bool print() const {
        bool all = true;
        std::printf("Verdicts\n");
        for (const auto& road : roads_) {
            if (road.passed)
                std::printf("  %s: passed\n", road.name);
            else
                std::printf("  %s: FAILED: %s\n", road.name, road.why.c_str());
            all = all && road.passed;
        }
        std::fflush(stdout);
        return all;
    }

private:
    // `name` stores the pointer it was given. main passes string literals, which outlive the list.
    struct Road {
        const char* name;
        bool passed;
        std::string why;
    };
    std::vector<Road> roads_;
};

}  // namespace

// The widget's process is recognised by its first argument and runs its own path before anything
// else is printed or initialised. The roads run in a fixed order: the session road first sets the
// profile, and signing out comes last because it clears that profile. Each ad road loads its own
// fresh list of ads.
int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == kWidgetProcessArgument) return runAsWidgetProcess();
    std::printf("Velotra demo\n");
    std::printf("Velotra %s (version number %.1f, SDK version %s)\n", velotra::VelotraVersionString,
                velotra::VelotraVersionNumber, velotra::VLT_SDK_VERSION);

    velotra::Velotra::initializeWithConfig(demoConfig());
    std::fflush(stdout);  // log lines go to stderr; keep the two in order
    velotra::platform::log::write("kit initialised for velotra-demo-app");
    printConfiguration();
    demo::printDeviceFacts();
    demo::printDefaultHeaders();
    std::fflush(stdout);

    Verdicts verdicts;
    verdicts.run("session and points", runSessionRoad);
    demo::printDefaultHeaders();  // now with the session's bearer token
    verdicts.run("widget", runWidgetRoad);
    verdicts.run("analytics", runInsightRoad);
    verdicts.run("ad supply", runAdSupplyRoad);
    verdicts.run("trackers and rewards", [] { return demo::runRewardRoad(loadAllAds("demo-unit")); });
    verdicts.run("web page and bridge", [] { return velotra::demo::runWebPageRoad(standinOrigin()); });
    verdicts.run("points dialog and inquiry page", velotra::demo::runScreensRoad);
    verdicts.run("interstitials", velotra::demo::runInterstitialRoad);
    verdicts.run("feed", velotra::demo::runFeedRoad);
    verdicts.run("native ad view", [] { return velotra::demo::runNativeAdRoad(loadAllAds("demo-unit")); });
    verdicts.run("video ads", [] { return velotra::demo::runVideoRoad(loadAllAds("demo-unit")); });
    verdicts.run("signing out", runSignOutRoad);

    // Drains pending run-loop work before the verdicts. The exit code is 0 only when every road
    // passed.
    velotra::platform::RunLoop::main().runUntilIdle();
    return verdicts.print() ? 0 : 1;
}
