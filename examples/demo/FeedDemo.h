#pragma once

namespace velotra::demo {

/// Preloads a feed page from the stand-in server, shows the feed screen
/// headlessly on a window, prints its header, tabs and rows, and lets the
/// list's load-more row fetch the next page. True when the screen showed
/// the preloaded page and a further page arrived.
bool runFeedRoad();

}  // namespace velotra::demo
