// The stand-in server's tracker, reward, status-check and video-metadata routes.
#include "RewardRoutes.h"
#include "Reply.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace standin {
namespace {

using Json = nlohmann::json;

// True only for exactly 32 characters, each a digit or a lower-case a to f, so upper-case hex is
// refused. The unsigned char cast keeps std::isxdigit defined for bytes above 127.
bool isChecksum(const std::string& text) {
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) && !std::isupper(c); });
}

// The reward rules of a video ad; its postback and playtime URLs point back here.
Json videoMetadata(const std::string& origin, const std::string& ad) {
    // Every value is fixed except the ad string, which goes as it is into the playtime and beacon
    // queries and the video id; e.g. ad "12" gives videoId "v-12".
    return Json{{"rawDataClickId", 77001234},
                {"lineitemId", 5512},
                {"unitId", 128301},
                {"playtimeUrl", origin + "/playtime?ad=" + ad},
                {"final_landing_beacon", origin + "/click?ad=" + ad},
                {"postback_url", origin + "/video/postback"},
                {"videoId", "v-" + ad},
                {"session_id", "s-9f21"},
                {"minimum_time", {{"type", "percentage"}, {"value", 50}}},
                {"visible_final", true}};
}

}  // namespace

void pointTrackersAt(Json& item, const std::string& origin) {
    // Walks every value of objects and arrays, depth first. Object keys are never rewritten.
    if (item.is_object() || item.is_array()) {
        for (auto& value : item) pointTrackersAt(value, origin);
        return;
    }
    // Numbers, booleans and null stay as they are.
    if (!item.is_string()) return;
    for (const std::string host : {"https://track.velotra.example/", "https://campaign.velotra.example/"}) {
        const std::string& text = item.get_ref<const std::string&>();
        if (text.rfind(host, 0) == 0) {
            // Returns right after the assignment because text refers to the string just replaced
            // and must not be read again.
            item = origin + "/" + text.substr(host.size());
            return;
        }
    }
}

void registerRewardRoutes(httplib::Server& server) {
    // Both trackers answer an empty object whatever their query.
    for (const char* path : {"/imp", "/event"}) {
        server.Get(path, [](const httplib::Request&, httplib::Response& res) { reply(res, 200, Json::object()); });
    }
    // A click: trackers ("ad"), or an encoded click URL, which for a video
    // creative ("campaign_is_media" 1) answers with its video metadata.
    // An ad's own click URL (it names the campaign) leads on to its landing page.
    server.Get("/click", [](const httplib::Request& req, httplib::Response& res) {
        // Checked before campaign_id, so a media click that also names a campaign gets metadata
        // rather than a redirect. Without campaign_id the ad string is "".
        if (req.get_param_value("campaign_is_media") == "1") {
            return reply(res, 200, videoMetadata(originOf(req), req.get_param_value("campaign_id")));
        }
        if (req.has_param("campaign_id")) {
            return res.set_redirect(originOf(req) + "/landing?campaign_id=" + req.get_param_value("campaign_id"));
        }
        reply(res, 200, Json::object());
    });
    // The advertiser's landing page that the in-app browser times.
    server.Get("/landing", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<!DOCTYPE html>\n<html>\n<head><title>Spring sale</title></head>\n<body>\n"
                        "<h1>Spring sale</h1>\n<p>Everything in the shop, a fifth off.</p>\n"
                        "<p>Stay a moment to collect your points.</p>\n</body>\n</html>\n",
                        "text/html");
    });
    server.Post("/playtime", [](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, Json{{"status", "ok"}});
    });
    // Takes 1 to 18 digits; a longer id doesn't match this route. It is GET only, so it doesn't
    // clash with the analytics POST /events/<id>.
    server.Get(R"(/events/(\d{1,18})/status)", [](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, Json{{"reward_status", "success"}});
    });
    server.Get(R"(/conversions/(\d{1,18})/check)", [](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, Json{{"result", true}});
    });
    server.Get("/video", [](const httplib::Request& req, httplib::Response& res) {
        // Without "ad" the metadata is built for ad "0".
        reply(res, 200, videoMetadata(originOf(req), req.has_param("ad") ? req.get_param_value("ad") : "0"));
    });
    server.Post("/video/postback", [](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, Json{{"status", "ok"}});
    });

    // These function-local statics are shared by every request thread, so the mutex guards each
    // use of the set. Claims last as long as the process runs.
    static std::mutex claimsMutex;
    static std::set<std::pair<std::string, std::string>> claims;  // (user, campaign)
    server.Post("/api/rewards", [](const httplib::Request& req, httplib::Response& res) {
        // The check is tested before the lock is taken, so malformed requests never touch the set.
        if (!isChecksum(req.get_param_value("check"))) {
            reply(res, 400, Json{{"error", "missing or malformed check"}});
            return;
        }
        // Missing parameters read as empty strings. Two claims lacking both form the same pair, so
        // the second gets 409.
        auto claim = std::make_pair(req.get_param_value("unit_device_token"), req.get_param_value("campaign_id"));
        std::lock_guard lock(claimsMutex);
        // insert's second member is false when the pair was already present.
        if (!claims.insert(claim).second) {
            reply(res, 409, Json{{"error", "already participated"}});
            return;
        }
        reply(res, 200, Json{{"result", "ok"}});
    });
}

}  // namespace standin
