#pragma once

#include <httplib.h>

namespace standin {

/// Device registration, login and the point service:
///   POST /api/v3/devices   (form: the profile)      -> {"result": {"session_key", "device_id"}}
///   POST /v1/auth          (JSON: app_id, publisher_user_id, ifa, ifv) -> {"token"}
///   GET  /v1/balance       (bearer token)           -> {"amount"}
///   GET  /v1/app-config    (bearer token)           -> {"min_redeem_amount", "auto_redeem", "point_rate"}
///   GET  /api/units/<id>                            -> {"settings": {..., "feed_ratio": {"ad", "content"}}}
void registerSessionRoutes(httplib::Server& server);

}  // namespace standin
