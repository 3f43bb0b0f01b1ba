/*
 * Holds one process-wide set of fullscreen makers, seeded with the built-in hooks, and hands out
 * copies.
 */
#include <velotra/native/Ad/VLTNativeAdFullscreenHooks.h>

#include <velotra/native/Fullscreen/VLTFullscreenVideoHooks.h>
#include <velotra/platform/RunLoop/MainThread.h>

namespace velotra {

VLTNativeAdFullscreenHooks& VLTNativeAdFullscreenHooks::current() {
    static auto* hooks = new VLTNativeAdFullscreenHooks(builtInFullscreenVideoHooks());  // lives for the process
    return *hooks;
}

// Returns by value, so later changes to current() don't reach copies already taken.
VLTNativeAdFullscreenHooks VLTNativeAdFullscreenHooks::installed() {
    platform::checkMainThread("VLTNativeAdFullscreenHooks::installed");
    return current();
}

}  // namespace velotra
