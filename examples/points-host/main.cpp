// Points and analytics, from a host's own poll() loop: read the user's point
// balance and the app's redemption settings, show the points dialog, and
// record analytics events. Each step prints one line; the program exits 1 at
// the first step that does not happen.
#include <velotra/core/BridgePoint/VLTBridgePointConfig.h>
#include <velotra/core/Lib/Insight/MivoInsight.h>
#include <velotra/core/Lib/Insight/MivoInsightConfig.h>
#include <velotra/core/Lib/Insight/MivoInsightProvider.h>
#include <velotra/core/Lib/Insight/Network/MivoInsightServiceApiVLTRequestImpl.h>
#include <velotra/core/Lib/Insight/Network/QuorelleServiceApiVLTRequestImpl.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/core/Utils/VLTConstants.h>       // VLTSessionRegisteredNotification
#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>                  // the facade: points and the points dialog
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace velotra;

// The host's own loop, as in the first host: the kit runs whenever its
// wake-up descriptor is readable, until `done` or `seconds` pass.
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
        if (ready > 0) loop.runUntilIdle();
    }
    return true;
}

int fail(const char* step) {
    std::printf("points-host: FAILED: %s\n", step);
    return 1;
}

int main() {
    Velotra::initializeWithConfig(std::make_shared<VLTConfig>("points-host", 1, /*logging=*/true));

    // Analytics: the host builds the module once, at start, with its app
    // version, its unit id (a number: events carry it as one), the store's
    // file name and the addresses of its two analytics services (they come
    // with the host's account; here the stand-in server's, which
    // scripts/standin.sh exports). Building it asks the screen service for
    // the upload's settings.
    const char* origin = std::getenv("VELOTRA_STANDIN_URL");
    if (!origin) return fail("VELOTRA_STANDIN_URL names no analytics server");
    auto screen = std::make_shared<QuorelleServiceApiVLTRequestImpl>(
        VLTRequest::requestWithBaseUrl(std::string(origin) + "/screen"));
    auto upload = std::make_shared<MivoInsightServiceApiVLTRequestImpl>(
        VLTRequest::requestWithBaseUrl(std::string(origin) + "/events"));
    MivoInsightProvider provider(MivoInsightConfig::config(1, "42", "points-host-insight.db"), upload, screen);
    auto insight = provider.mivoInsight();

    // 1. Points belong to a registered user: the point service answers the
    //    requests that carry the user's token, which registration stores.
    bool registered = false;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        VLTSessionRegisteredNotification, [&](const platform::Notification&) { registered = true; });
    for (int attempt = 1; attempt <= 3 && !registered; ++attempt) {
        Velotra::setUserProfile(std::make_shared<VLTUserProfile>("user-42", 1990, VLTGenderFemale));
        runHostLoop([&] { return registered; }, 5.0 * attempt);
    }
    if (!registered) return fail("the user's session was not registered");

    // 2. The balance and the app's redemption settings. Give both callbacks
    //    (a missing one is not called); they run on the main thread. A reply
    //    without a numeric amount is a failure, never a balance of 0.
    auto kit = Velotra::sharedInstance();
    std::optional<std::int64_t> balance;
    std::optional<VLTPointConfig> settings;
    bool failed = false;
    kit->getCurrentPoint([&](std::int64_t point) { balance = point; },
                         [&](const platform::Error& error) {
                             std::printf("  balance failed: %s\n", error.description().c_str());
                             failed = true;
                         });
    kit->getPointConfig([&](const VLTPointConfig& config) { settings = config; },
                        [&](const platform::Error& error) {
                            std::printf("  settings failed: %s\n", error.description().c_str());
                            failed = true;
                        });
    if (!runHostLoop([&] { return failed || (balance && settings); }, 10.0) || failed)
        return fail("the point service did not answer");
    std::printf("points-host: balance %lld; redeemable from %d points\n", static_cast<long long>(*balance),
                static_cast<int>(settings->minRedeemAmount()));

    // 3. The points dialog asks the point service itself: it needs a
    //    registered user and a presenting controller on screen (its window
    //    key and visible); the options are optional (nullptr keeps them all).
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 812});
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    auto look = std::make_shared<VLTBridgePointConfig>();
    look->titleText = "Your points";
    kit->showCurrentPointDialog(window->rootViewController(), look);
    if (!runHostLoop([&] { return window->rootViewController()->presentedViewController() != nullptr; }, 5.0))
        return fail("the points dialog was not shown");
    std::puts("points-host: points dialog shown");
    window->rootViewController()->dismiss(false, {});


    // 4. Record events. Each is saved before trackEvent returns, in an SQLite file of that
    // name in the kit's data directory ($VELOTRA_DATA_DIR, else
    // $XDG_DATA_HOME/velotra, else ~/.local/share/velotra), where it stays
    // until it was uploaded or is a day old. The upload is one batch, sent
    // from the main loop after the service's event period / 60 seconds (10
    // without its settings), or at once when 200 events wait.
    insight->trackEvent("view", "home");
    insight->trackEvent("click", "banner", Json{{"position", 2}});
    const char* dataDir = std::getenv("VELOTRA_DATA_DIR");
    if (dataDir && !std::filesystem::exists(std::filesystem::path(dataDir) / "points-host-insight.db"))
        return fail("the analytics store is not in the data directory");
    std::puts("points-host: 2 events saved");
    runHostLoop([] { return false; }, 3.0);   // the stand-in's period is 60 s: uploaded after 1 s
    return 0;
}
