/*
 * Picks the given application, or else the shared one, and returns its top view controller; it
 * returns null when neither application exists.
 */
#include <velotra/native/Utils/VLTApplicationLauncher.h>

#include <velotra/platform/Services/Services.h>

namespace velotra {

std::shared_ptr<platform::ViewController> topViewController(
    const std::shared_ptr<platform::Application>& application) {
    const auto app = application ? application : platform::Application::shared();
    return app ? app->topViewController() : nullptr;
}

}  // namespace velotra
