#pragma once

namespace velotra::demo {

/// Shows interstitials from the stand-in server on a headless window: a
/// dialog, a bottom sheet of three ads, and a dialog asked for from a screen
/// that is in no window. Prints what the host's delegate hears and the view
/// tree of each screen shown, then closes it. True when every step went as
/// expected.
bool runInterstitialRoad();

}  // namespace velotra::demo
