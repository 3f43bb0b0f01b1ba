#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace standin {

/// The video the demo's video ads play:
///   GET /media/clip.mp4  -> a 2-second MP4: its file type box and a movie box
///                           whose movie header gives the time scale and the
///                           duration (no media data; nothing decodes it).
///                           A ranged request gets the bytes it asks for.
void registerMediaRoutes(httplib::Server& server);

/// Points a recorded video ad at this server: a URL video ("VIDEO") streams
/// the clip above; a VAST ad's document becomes one whose linear creative
/// plays that clip for 2 seconds, written on one line with a click-through,
/// a skip offset and a skip tracker (all three of which the kit removes
/// before playing). Other ads are left as they are.
void pointVideoAt(nlohmann::json& ad, const std::string& origin);

}  // namespace standin
