#pragma once

#include <velotra/native/Ad/VLTNativeAdFullscreenHooks.h>

namespace velotra {

/// The makers a native ad view uses unless others are installed: the
/// fullscreen video screen (relaying its dismissal and learn-more taps to
/// the ad view's events) and the fullscreen transition. Internal to the
/// native library.
VLTNativeAdFullscreenHooks builtInFullscreenVideoHooks();

}  // namespace velotra
