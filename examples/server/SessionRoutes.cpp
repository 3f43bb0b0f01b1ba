// The stand-in server's session, point and unit routes.
#include "SessionRoutes.h"
#include "Reply.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>

namespace standin {
namespace {

using Json = nlohmann::json;

// Returns 2*bytes lower-case hex characters (16 bytes give 32), taking the low byte of each 64-bit
// draw. The engine is seeded once and shared, so the mutex serialises draws across request
// threads.
std::string randomHex(std::size_t bytes) {
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::lock_guard lock(mutex);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        auto b = static_cast<unsigned>(engine() & 0xff);
        // High nibble first: byte 0xa7 gives "a7".
        out += digits[b >> 4];
        out += digits[b & 0xf];
    }
    return out;
}

void refuse(httplib::Response& res, int status, const std::string& message) {
    reply(res, status, Json{{"error", message}});
}

// One instance serves the whole process through accounts(). The mutex guards tokens and balances;
// nextDeviceId is atomic, so device registration needs no lock.
struct Accounts {
    std::mutex mutex;
    // The first device gets 700001 and the next 700002. Ids are not tied to user ids, so the same
    // user registering twice gets two.
    std::atomic<long long> nextDeviceId{700001};
    // token -> publisher user id
    std::map<std::string, std::string> tokens;
    // publisher user id -> points
    std::map<std::string, int> balances;
};

Accounts& accounts() {
    static Accounts a;
    return a;
}

// The user whose bearer token the request carries, or empty.
std::string authorisedUser(const httplib::Request& req) {
    auto header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // The prefix compare is case-sensitive, and a missing header reads as "" and fails here. An
    // empty result means "not authorised", which holds because /v1/auth never stores an empty
    // user.
    if (header.compare(0, prefix.size(), prefix) != 0) return {};
    auto& a = accounts();
    std::lock_guard lock(a.mutex);
    auto it = a.tokens.find(header.substr(prefix.size()));
    return it == a.tokens.end() ? std::string{} : it->second;
}

}  // namespace

void registerSessionRoutes(httplib::Server& server) {
    server.Post("/api/v3/devices", [](const httplib::Request& req, httplib::Response& res) {
        auto userId = req.get_param_value("user_id");
        if (userId.empty()) return refuse(res, 400, "user_id is required");
        // Post-increment atomically returns the old value.
        long long deviceId = accounts().nextDeviceId++;
        std::printf("[stand-in] devices: registered user %s as device %lld\n", userId.c_str(), deviceId);
        // Flushed so the line shows at once when stdout is a pipe or file.
        std::fflush(stdout);
        reply(res, 200, Json{{"result", {{"session_key", randomHex(16)}, {"device_id", deviceId}}}});
    });

    server.Post("/v1/auth", [](const httplib::Request& req, httplib::Response& res) {
        // Without exceptions, malformed JSON yields a discarded value, which fails is_object and
        // gets 400.
        Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) return refuse(res, 400, "a JSON object is expected");
        // Each key must be a non-empty string. app_id is required but not kept.
        for (const char* key : {"app_id", "publisher_user_id"}) {
            if (!body.contains(key) || !body[key].is_string() || body[key].get<std::string>().empty())
                return refuse(res, 400, std::string(key) + " is required");
        }
        auto user = body["publisher_user_id"].get<std::string>();
        auto token = randomHex(24);
        {
            auto& a = accounts();
            std::lock_guard lock(a.mutex);
            // A user may hold several tokens at once: each login adds one and none is removed.
            a.tokens[token] = user;
            // emplace leaves an existing balance alone, so only a user's first login sets 1200
            // points.
            a.balances.emplace(user, 1200);
        }
        std::printf("[stand-in] auth: issued a token for user %s\n", user.c_str());
        std::fflush(stdout);
        reply(res, 200, Json{{"token", token}});
    });

    server.Get("/v1/balance", [](const httplib::Request& req, httplib::Response& res) {
        auto user = authorisedUser(req);
        if (user.empty()) return refuse(res, 401, "a valid bearer token is required");
        int amount = 0;
        {
            auto& a = accounts();
            std::lock_guard lock(a.mutex);
            // operator[] would insert 0 for an unknown user, but every user a token maps to got a
            // balance at login.
            amount = a.balances[user];
        }
        reply(res, 200, Json{{"amount", amount}});
    });

    server.Get("/v1/app-config", [](const httplib::Request& req, httplib::Response& res) {
        if (authorisedUser(req).empty()) return refuse(res, 401, "a valid bearer token is required");
        reply(res, 200, Json{{"min_redeem_amount", 1000}, {"auto_redeem", false}, {"point_rate", 10}});
    });

    // (.+) also matches slashes, so "/api/units/a/b" echoes unit_id "a/b".
    server.Get(R"(/api/units/(.+))", [](const httplib::Request& req, httplib::Response& res) {
        const std::string unitId = req.matches[1];
        reply(res, 200,
              Json{{"settings",
                    {{"unit_id", unitId},
                     {"base_reward", 5},
                     {"base_init_period", 86400},
                     {"base_hour_limit", 10},
                     {"feed_ratio", {{"ad", 1}, {"content", 3}}}}}});
    });
}

}  // namespace standin
