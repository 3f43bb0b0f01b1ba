// The demo host: initialises the kit and walks its main road against the
// stand-in server whose addresses scripts/demo.sh puts in the environment.
#include "core/Lib/Resource/MivoResource.h"
#include "core/Network/VLTParamsBuilder.h"
#include "core/Utils/VLTDeviceInfo.h"
#include "core/Utils/VLTLog.h"
#include "core/VLTConstants.h"
#include "core/Velotra.h"
#include "platform/RunLoop.h"

#include <cstdio>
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

    velotra::platform::RunLoop::main().runUntilIdle();
    return 0;
}
