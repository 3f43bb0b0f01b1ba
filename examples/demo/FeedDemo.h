#pragma once

namespace velotra::demo {

/// Preloads a feed page from the stand-in server, shows the feed screen with
/// its home, offers and shopping tabs headlessly on a window, prints its
/// header and each tab's rows (kind, title, height), and lets the home tab's
/// load-more row fetch the next page of articles. True when the preload
/// succeeded and a further page arrived.
bool runFeedRoad();

}  // namespace velotra::demo
