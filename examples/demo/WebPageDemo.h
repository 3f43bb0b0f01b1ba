#pragma once

#include <string>

namespace velotra::demo {

/// Loads the stand-in server's bridge page (`serverOrigin` + "/web/bridge") in
/// a web view with the web-page bridge registered, trusting `serverOrigin`,
/// posts the page's messages from that origin's main frame, from a sub-frame
/// and from a foreign origin, and prints the answer scripts. True when every
/// message was answered or refused as it should be.
bool runWebPageRoad(const std::string& serverOrigin);

}  // namespace velotra::demo
