#include <velotra/native/Ad/VLTNativeAdFullscreenHooks.h>

#include <velotra/native/Fullscreen/VLTFullscreenVideoHooks.h>

#include <mutex>

namespace velotra {

namespace {
std::mutex& hooksMutex() {
    static std::mutex mutex;
    return mutex;
}
VLTNativeAdFullscreenHooks& hooksStorage() {
    static VLTNativeAdFullscreenHooks hooks = builtInFullscreenVideoHooks();
    return hooks;
}
}  // namespace

void VLTNativeAdFullscreenHooks::install(VLTNativeAdFullscreenHooks hooks) {
    std::lock_guard lock(hooksMutex());
    hooksStorage() = std::move(hooks);
}

VLTNativeAdFullscreenHooks VLTNativeAdFullscreenHooks::installed() {
    std::lock_guard lock(hooksMutex());
    return hooksStorage();
}

}  // namespace velotra
