// The stand-in server's analytics routes: app info and event upload.
#include "InsightRoutes.h"
#include "Reply.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace standin {
namespace {

using Json = nlohmann::json;

// The key and app id that /screen/init_sdk/ hands out. /events/<id> answers 401 unless the request
// carries both back exactly.
constexpr const char* kEventApiKey = "standin-event-key";
constexpr const char* kEventAppId = "7001";

}  // namespace

void registerInsightRoutes(httplib::Server& server) {
    server.Post("/screen/init_sdk/", [](const httplib::Request& req, httplib::Response& res) {
        // A missing parameter also reads as empty, so a missing and an empty unit_id both get 400.
        if (req.get_param_value("unit_id").empty()) {
            reply(res, 400, Json{{"error", "unit_id is required"}});
            return;
        }
        // The guid echoes the unit, e.g. unit "42" gives "standin-guid-42".
        reply(res, 200,
              Json{{"event_api_key", kEventApiKey},
                   {"event_type_filter", {"debug"}},
                   {"event_period", 60},
                   {"event_app_id", kEventAppId},
                   {"event_guid", "standin-guid-" + req.get_param_value("unit_id")}});
    });

    server.Post(R"(/events/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // The header and the numeric path segment must both match, so "/events/7002" with the
        // right key is still refused.
        if (req.get_header_value("x-api-key") != kEventApiKey || req.matches[1] != kEventAppId) {
            reply(res, 401, Json{{"result", "Unauthorized"}});
            return;
        }
        // Parsing without exceptions turns malformed JSON into a discarded value, which fails the
        // object check below and gets 400 instead of throwing.
        Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("events") || !body["events"].is_array()) {
            reply(res, 400, Json{{"result", "Bad request"}});
            return;
        }
        const auto& events = body["events"];
        std::fprintf(stderr, "stand-in: received %zu analytics events\n", events.size());
        // A missing type or name prints as "?". unit_id is dumped as JSON, so a string prints in
        // quotes and a number prints bare.
        for (const auto& e : events)
            std::fprintf(stderr, "stand-in:   %s / %s (unit %s)\n", e.value("type", "?").c_str(),
                         e.value("name", "?").c_str(), e.contains("unit_id") ? e["unit_id"].dump().c_str() : "?");
        // putCount is the list's length, so an empty "events" list is accepted with putCount 0.
        reply(res, 200,
              Json{{"result", "Success"},
                   {"putCount", events.size()},
                   {"event_period", 60},
                   {"event_type_filter", {"debug"}}});
    });
}

}  // namespace standin
