// The demo host: initialises the kit and walks its main road against the
// stand-in server whose addresses scripts/demo.sh puts in the environment.
#include "core/Lib/Resource/MivoResource.h"
#include "core/Network/VLTParamsBuilder.h"
#include "core/Utils/VLTDeviceInfo.h"
#include "core/Utils/VLTLog.h"
#include "core/VLTConstants.h"
#include "core/Velotra.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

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

}  // namespace

int main() {
    std::printf("Velotra demo\n");
    std::printf("Velotra %s (version number %.1f, SDK version %s)\n", velotra::VelotraVersionString,
                velotra::VelotraVersionNumber, velotra::VLT_SDK_VERSION);

    auto config = std::make_shared<velotra::VLTConfig>("velotra-demo-app", 1, true);
    velotra::Velotra::initializeWithConfig(config);
    std::fflush(stdout);  // log lines go to stderr; keep the two in order
    velotra::VLTLog("kit initialised for velotra-demo-app");
    printConfiguration();
    printDeviceFacts();
    std::fflush(stdout);

    bool sessionOk = runSessionRoad();

    velotra::platform::RunLoop::main().runUntilIdle();
    return sessionOk ? 0 : 1;
}
