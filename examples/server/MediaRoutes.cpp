// The stand-in server's video: a short MP4 and the VAST document that plays it.
#include "MediaRoutes.h"

#include <cstdint>
#include <string>

namespace standin {
namespace {

constexpr std::uint32_t kTimescale = 1000;
constexpr std::uint32_t kDurationUnits = 2000;  // 2 s at kTimescale
constexpr const char* kClipPath = "/media/clip.mp4";

// Appends the value as four big-endian bytes, high byte first; 0x200 becomes 00 00 02 00.
void put32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// The size prefix counts the 8-byte header as well as the body. append(type, 4) reads exactly four
// characters of the type.
std::string box(const char* type, const std::string& body) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(8 + body.size()));
    out.append(type, 4);
    return out + body;
}

// Version 0 movie header: times, time scale, duration, rate 1.0, volume 1.0,
// the identity matrix and the next track id.
std::string movieHeader() {
    // The body adds up to 100 bytes: six 4-byte fields, 2 for volume, 10 reserved, 36 for the
    // matrix, 24 pre-defined and 4 for the next id. The finished mvhd box is therefore 108 bytes.
    std::string body;
    put32(body, 0);  // version 0, no flags
    put32(body, 0);  // creation time
    put32(body, 0);  // modification time
    put32(body, kTimescale);
    // 2000 units at a time scale of 1000 give the 2 seconds that the VAST Duration also states.
    put32(body, kDurationUnits);
    put32(body, 0x00010000);                  // rate 1.0
    body += std::string("\x01\x00", 2);       // volume 1.0
    body += std::string(10, '\0');            // reserved
    // The matrix entries are fixed-point numbers: 1.0 is 0x00010000 in 16.16, and 0x40000000 in
    // 2.30 for the last entry.
    for (std::uint32_t v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u}) put32(body, v);
    body += std::string(24, '\0');            // pre-defined
    put32(body, 1);                           // next track id
    return box("mvhd", body);
}

const std::string& clip() {
    // Built once on first use, since function-local static initialisation is thread-safe, so every
    // request serves the same bytes. These are a 28-byte ftyp box and a 116-byte moov box, 144
    // bytes in all.
    static const std::string bytes = [] {
        // Major brand "isom", minor version 0x200, then the compatible brands isom, iso2 and mp41.
        std::string fileType = "isom";
        put32(fileType, 0x200);
        fileType += "isomiso2mp41";
        return box("ftyp", fileType) + box("moov", movieHeader());
    }();
    return bytes;
}

// Text for an XML element or a quoted attribute.
std::string xmlText(const std::string& text) {
    // Single quotes are left as they are, so the result suits element text and double-quoted
    // attributes only; e.g. "A&B" becomes "A&amp;B".
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string vastDocument(const std::string& origin, const std::string& id, const std::string& title) {
    // Escaped once, then used both as the Ad id attribute and inside the click-through URL's
    // query.
    const std::string adId = xmlText(id);
    return "<VAST version=\"3.0\"><Ad id=\"" + adId + "\"><InLine><AdSystem>velotra stand-in</AdSystem><AdTitle>" +
           xmlText(title) +
           "</AdTitle><Creatives><Creative><Linear skipoffset=\"00:00:01\"><Duration>00:00:02</Duration>"
           "<TrackingEvents><Tracking event=\"skip\">" + origin + "/event?vast=skip</Tracking>"
           "<Tracking event=\"complete\">" + origin + "/event?vast=complete</Tracking></TrackingEvents>"
           "<VideoClicks><ClickThrough>" + origin + "/landing?vast=" + adId + "</ClickThrough></VideoClicks>"
           "<MediaFiles><MediaFile delivery=\"progressive\" type=\"video/mp4\" width=\"1280\" height=\"720\">" +
           origin + kClipPath + "</MediaFile></MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>";
}

// Turns an ad id into plain text: a string as it is, null (a missing id) as "", and any other
// value as its JSON, e.g. 42 becomes "42".
std::string jsonText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.is_null() ? "" : value.dump();
}

}  // namespace

void registerMediaRoutes(httplib::Server& server) {
    server.Get(kClipPath, [](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content(clip(), "video/mp4");  // the server library cuts out an asked range
    });
}

void pointVideoAt(nlohmann::json& ad, const std::string& origin) {
    // Ads without an object "creative" are left untouched.
    if (!ad.contains("creative") || !ad["creative"].is_object()) return;
    auto& creative = ad["creative"];
    // A missing type reads as "" and matches neither branch, so the ad is left as it is.
    const std::string type = creative.value("type", "");
    if (type == "VIDEO") {
        creative["streaming_video_url"] = origin + kClipPath;
    } else if (type == "VAST") {
        creative["vast_tag"] = vastDocument(origin, jsonText(ad.value("id", nlohmann::json())), creative.value("title", ""));
    }
}

}  // namespace standin
