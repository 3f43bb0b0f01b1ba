// The stand-in server's shopping-category and store-product routes.
#include "StoreRoutes.h"
#include "Reply.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>

namespace standin {
namespace {

using Json = nlohmann::json;

// A random (version 4) UUID in upper case.
std::string randomUuid() {
    // The engine is shared and seeded once; the mutex covers only the 16 draws.
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    unsigned char b[16];
    {
        std::lock_guard lock(mutex);
        for (auto& byte : b) byte = static_cast<unsigned char>(engine() & 0xff);
    }
    // Sets the version nibble to 4, e.g. 0xd3 becomes 0x43.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    // Sets the variant's top two bits to 10, e.g. 0xd3 becomes 0x93.
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    // Holds 32 hex digits, 4 hyphens and the terminating NUL.
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

}  // namespace

void registerStoreRoutes(httplib::Server& server) {
    server.Get("/api/shopping/categories/", [](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, Json::array({"fashion", "beauty", "food", "living", "digital"}));
    });

    server.Get(R"(/store/products/(\d{1,18}))", [](const httplib::Request& req, httplib::Response& res) {
        // At most 18 digits always fit in a long long, so stoll cannot go out of range here.
        const long long itemId = std::stoll(req.matches[1]);
        // Milliseconds since the system clock's epoch, read fresh for each request.
        const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
        reply(res, 200,
              Json{{"version", "4.0"},
                   {"adnetwork_id", "standin.skadnetwork"},
                   {"campaign_id", 42},
                   {"itunes_item_id", itemId},
                   {"nonce", randomUuid()},
                   {"source_app_id", 987654321},
                   {"timestamp", now},
                   {"signature", "MEQCIEstandinSignature+/="}});
    });
}

}  // namespace standin
