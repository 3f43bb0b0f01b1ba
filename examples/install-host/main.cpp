// A host outside the source tree: includes only installed headers, links the
// installed libraries, and drives the kit's main run loop from its own event
// loop through the wake-up descriptor. Exits 0 when the kit answered as expected.
#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>
#include <velotra/interstitial/VLTInterstitialAdHandler.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <poll.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace {

// The host's own loop: sleeps in poll() until the kit has work, then lets it run.
template <class Done>
bool runHostLoopUntil(Done done) {
    auto& loop = velotra::platform::RunLoop::main();
    pollfd watch{loop.wakeUpFileDescriptor(), POLLIN, 0};
    if (watch.fd < 0) return false;
    for (int turns = 0; turns < 100 && !done(); ++turns) {
        if (::poll(&watch, 1, 5000) < 0) return false;
        loop.runUntilIdle();
    }
    return done();
}

}  // namespace

int main() {
    velotra::Velotra::initializeWithConfig(std::make_shared<velotra::VLTConfig>("install-host"));

    // Work posted from another thread wakes the host's loop.
    bool posted = false;
    std::thread([&] { velotra::platform::RunLoop::main().post([&] { posted = true; }); }).join();
    if (!runHostLoopUntil([&] { return posted; })) {
        std::puts("install-host: the posted task never ran");
        return 1;
    }

    // Without a user profile a load sends nothing and fails with code 2 on the main queue.
    std::optional<int> code;
    auto loader = velotra::VLTAdLoader::create("install-host-unit");
    loader->loadAds(
        std::uint64_t{1}, [](velotra::VLTAdLoader::AdList) {},
        [&](const velotra::VLTError& error) { code = static_cast<int>(error.code()); });
    if (!runHostLoopUntil([&] { return code.has_value(); }) || *code != 2) {
        std::puts("install-host: the ad load did not fail with code 2");
        return 1;
    }
    // The interstitial handler passes the loader's failure on to the host's delegate.
    struct Delegate : velotra::VLTInterstitialAdHandlerDelegate {
        std::optional<int> code;
        void interstitialAdHandlerDidFailToLoadAd(const std::shared_ptr<velotra::VLTInterstitialAdHandler>&,
                                                  const velotra::VLTError& error) override {
            code = static_cast<int>(error.code());
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto handler = velotra::VLTInterstitialAdHandler::create("install-host-unit", velotra::VLTInterstitialTypeDialog);
    handler->setDelegate(delegate);
    handler->show(std::make_shared<velotra::platform::ViewController>(), nullptr);
    if (!runHostLoopUntil([&] { return delegate->code.has_value(); }) || *delegate->code != 2) {
        std::puts("install-host: the interstitial load did not fail with code 2");
        return 1;
    }
    std::printf("install-host: Velotra %s answered as expected\n", velotra::VelotraVersionString);
    return 0;
}
