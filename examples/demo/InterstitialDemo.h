#pragma once

namespace velotra::demo {

/// Shows interstitials from the stand-in server on a headless window: a
/// dialog; a bottom sheet of five ads that the user pages through with
/// swipes on the cards and closes with a downward drag that starts on them;
/// the landscape dialog on a landscape window; and a dialog asked for from a
/// screen that is in no window. Input goes in through the window, as the
/// system delivers it. Prints what the host's delegate hears and the view
/// tree of the screens shown. True when every step went as expected.
bool runInterstitialRoad();

}  // namespace velotra::demo
