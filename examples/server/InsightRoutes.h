#pragma once

#include <httplib.h>

namespace standin {

/// The analytics module's two services (the demo points its clients here):
///   POST /screen/init_sdk/ (form, "unit_id")  -> {"event_api_key", "event_type_filter": ["debug"],
///        "event_period": 60, "event_app_id": "7001", "event_guid"}
///   POST /events/<app id> (JSON, header "x-api-key") -> {"result": "Success", "putCount",
///        "event_period", "event_type_filter"}; 401 without the key handed out above,
///        400 for a body without an "events" list.
void registerInsightRoutes(httplib::Server& server);

}  // namespace standin
