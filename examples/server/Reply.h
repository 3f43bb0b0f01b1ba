#pragma once

// Helpers shared by the stand-in server's route files.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace standin {

/// Answers with `status` and `body` as JSON.
inline void reply(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

/// "http://<host>" of the request, so that the URLs handed out point back here.
inline std::string originOf(const httplib::Request& req) {
    return "http://" + req.get_header_value("Host");
}

}  // namespace standin
