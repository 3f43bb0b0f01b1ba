#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace standin {

/// Trackers, rewards, event status checks and video metadata:
///   GET  /imp, /event                   -> {} (impression and event trackers)
///   GET  /click                         -> {} (click trackers, encoded click URLs), or
///                                          for a video ad ("campaign_is_media" 1) the
///                                          video metadata as /video gives it
///   POST /playtime                      -> {"status": "ok"} (video playtime report)
///   GET  /events/<id>/status            -> {"reward_status": "success"}
///   GET  /conversions/<id>/check        -> {"result": true}
///   GET  /video                         -> video metadata whose postback and playtime
///                                          URLs are on this server
///   POST /video/postback                -> {"status": "ok"}
///   POST /api/rewards                   -> {"result": "ok"}; 400 without a 32-digit
///                                          "check"; 409 for a user's second claim of a
///                                          campaign
void registerRewardRoutes(httplib::Server& server);

/// Points the tracker, event and status-check URLs of a recorded ad or article
/// (hosts track.velotra.example and campaign.velotra.example) at `origin`, so
/// that the routes above answer them.
void pointTrackersAt(nlohmann::json& item, const std::string& origin);

}  // namespace standin
