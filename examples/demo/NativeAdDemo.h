#pragma once

#include <memory>
#include <vector>

namespace velotra {
class VLTAd;
}

namespace velotra::demo {

/// Puts a native ad view with the first loaded ad whose "landed" event still
/// pays (and whose landing opens in the kit's browser) into a window of its
/// own, waits until the impression tracker has seen it (the impression
/// trackers go to the stand-in server), taps it through the window, lets
/// the in-app browser time the stay on the stand-in's landing page, and
/// prints what the host's delegate hears. True when the host heard the
/// impression, the click and reward result 0.
bool runNativeAdRoad(const std::vector<std::shared_ptr<VLTAd>>& ads);

}  // namespace velotra::demo
