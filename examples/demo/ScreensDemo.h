#pragma once

namespace velotra::demo {

/// Shows the points dialog headlessly on a window (the balance and the point
/// configuration come from the stand-in server), prints its view tree once it
/// has loaded, then asks the facade for the inquiry page and prints the
/// address it opened with its query decoded. True when the dialog loaded and
/// the address decoded.
bool runScreensRoad();

}  // namespace velotra::demo
