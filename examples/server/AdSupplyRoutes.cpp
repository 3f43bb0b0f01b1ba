// The stand-in server's ad and article routes.
#include "AdSupplyRoutes.h"
#include "MediaRoutes.h"
#include "Reply.h"
#include "RewardRoutes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace standin {
namespace {

using Json = nlohmann::json;

// A query value: only unreserved characters stay.
std::string queryValue(const std::string& text) {
    // Percent-encodes every byte outside letters, digits and "-._~" as two upper-case hex digits;
    // a space (0x20) becomes "%20", and a multi-byte UTF-8 character becomes one escape per byte.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Loads VELOTRA_FIXTURE_DIR/name.json without exceptions; a missing or malformed file parses as
// discarded and yields an empty object, so callers see no "result" key rather than an error.
Json fixture(const std::string& name) {
    std::ifstream in(std::string(VELOTRA_FIXTURE_DIR) + "/" + name + ".json");
    Json parsed = Json::parse(in, nullptr, false);
    return parsed.is_discarded() ? Json::object() : parsed;
}

// Every recorded ad, in file order, with a distinct id.
const std::vector<Json>& allAds() {
    // Built once on first call and kept for the life of the process; a fixture lacking "result" or
    // "result.ads" is skipped, so the list may be shorter or empty.
    static const std::vector<Json> ads = [] {
        std::vector<Json> out;
        for (const char* name : {"ads_image", "ads_video", "ads_vast", "ads_shopping", "ads_landed_event"}) {
            const Json page = fixture(name);
            if (!page.contains("result") || !page["result"].contains("ads")) continue;
            for (const Json& ad : page["result"]["ads"]) out.push_back(ad);
        }
        return out;
    }();
    return ads;
}

// A few articles of the stand-in's own after the recorded ones, so that the
// feed has more than one page of them: title, channel, picture size.
Json standInArticle(int id, const char* title, const char* channel, int width, int height) {
    // Channel ids come from the article id's last digit, so 90103 gets channel 403.
    const std::string number = std::to_string(id);
    return Json{{"id", id},
                {"source_url", "https://news.example/stories/" + number},
                {"created_at", 1767220000 - id},
                {"creative",
                 {{"type", "NATIVE"},
                  {"title", title},
                  {"image_url", "https://cdn.velotra.example/a/" + number + "/cover.jpg"},
                  {"width", width},
                  {"height", height},
                  {"landing_type", 1}}},
                {"channel", {{"id", 400 + id % 10}, {"name", channel}}},
                {"category", {{"id", "lifestyle"}, {"name", "Lifestyle"}}}};
}

const std::vector<Json>& allArticles() {
    static const std::vector<Json> articles = [] {
        std::vector<Json> out;
        const Json page = fixture("articles");
        if (page.contains("result") && page["result"].contains("articles"))
            for (const Json& article : page["result"]["articles"]) out.push_back(article);
        // These four are appended whether or not the articles fixture loaded, so the feed is never
        // empty.
        out.push_back(standInArticle(90101, "A weekend of free museum days", "City Life", 1200, 675));
        out.push_back(standInArticle(90102, "How to keep basil alive on a windowsill", "Green Thumb", 800, 800));
        out.push_back(standInArticle(90103, "The night trains are back", "Travel Desk", 1080, 720));
        out.push_back(standInArticle(90104, "Three stretches for desk workers", "Body & Mind", 640, 360));
        return out;
    }();
    return articles;
}

// Strings come back unquoted, null as "", and anything else as its JSON text, so the number 17
// becomes "17".
std::string text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

// The page that `from` (a number as text, else 0) starts and `size` (1 to 50,
// else 3) long: [begin, end) of `total`.
std::pair<std::size_t, std::size_t> window(const httplib::Request& req, const char* key, std::size_t total) {
    // The key's value is read after its first '-', or whole if it has none: "cursor-6" and "6"
    // both give 6. Any unparsable number throws and resets begin to 0; if "size" is the one that
    // throws, the key is never read and size stays 3.
    std::size_t size = 3, begin = 0;
    try {
        if (req.has_param("size")) size = std::clamp<std::size_t>(std::stoul(req.get_param_value("size")), 1, 50);
        if (req.has_param(key)) {
            const std::string value = req.get_param_value(key);
            begin = std::stoul(value.substr(value.find('-') + 1));
        }
    } catch (...) {
        begin = 0;
    }
    // Clamping begin keeps a cursor past the end from indexing out of range: total 10, begin 12,
    // size 3 gives the empty [10,10).
    begin = std::min(begin, total);
    return {begin, std::min(total, begin + size)};
}

std::string adClickUrl(const httplib::Request& req, const Json& ad) {
    const Json creative = ad.value("creative", Json::object());
    const std::string type = creative.value("type", "");
    // Request values are percent-encoded; the double-underscore names are appended literally,
    // unencoded.
    return originOf(req) + "/click?device_id=700001" +
           "&ifa=" + queryValue(req.get_param_value("ad_id")) +
           "&unit_device_token=__unit_device_token__" +
           "&app_id=" + queryValue(req.get_param_value("app_id")) +
           "&unit_id=" + queryValue(req.get_param_value("unit_id")) +
           "&campaign_id=" + queryValue(text(ad.value("id", Json()))) +
           "&campaign_type=" + queryValue(text(ad.value("revenue_type", Json()))) +
           "&campaign_name=" + queryValue(text(creative.value("title", Json()))) +
           "&campaign_owner_id=9" +
           "&campaign_is_media=" + (type == "VIDEO" || type == "VAST" ? "1" : "0") +
           "&slot=__slot__&reward=__reward__&base_reward=__base_reward__&ts=__device_timestamp__" +
           "&payload=__campaign_payload__&extra=__campaign_extra__&ifv=__ifv__&check=__check__";
}

std::string articleClickUrl(const httplib::Request& req, const Json& article) {
    return originOf(req) + "/click?article=" + queryValue(text(article.value("id", Json()))) +
           "&unit_id=" + queryValue(req.get_param_value("unit_id")) +
           "&app_id=" + queryValue(req.get_param_value("app_id")) +
           "&unit_device_token=__unit_device_token__&slot=__slot__&ts=__device_timestamp__&check=__check__";
}

// Article pages are short, whatever size the kit asks for, so that a demo
// run pages through them.
constexpr std::size_t kArticlePage = 3;

// Whether the request's "revenue_types" (a JSON array of names, "-name"
// for all but that type) let the ad through; every ad passes without it.
bool revenueTypeAsked(const httplib::Request& req, const Json& ad) {
    // Entries starting with '-' exclude their type at once; plain entries form an allow-list. With
    // ["A","-B"] only A passes; with ["-B"] all but B pass; a value that is not a JSON array lets
    // every ad through.
    if (!req.has_param("revenue_types")) return true;
    const Json asked = Json::parse(req.get_param_value("revenue_types"), nullptr, false);
    if (!asked.is_array()) return true;
    const std::string type = text(ad.value("revenue_type", Json()));
    bool anyNamed = false, named = false;
    for (const Json& entry : asked) {
        const std::string name = text(entry);
        if (!name.empty() && name[0] == '-') {
            if (name.substr(1) == type) return false;
        } else {
            anyNamed = true;
            named = named || name == type;
        }
    }
    return !anyNamed || named;
}

// Landing stays as short as a demo run wants: every minimum stay in a served
// item becomes kDemoStaySeconds.
constexpr int kDemoStaySeconds = 2;

void shortenStays(Json& item) {
    // Objects and arrays are walked recursively, visiting object values, so stays nested anywhere
    // in an item are shortened; scalars end the walk.
    if (!item.is_object() && !item.is_array()) return;
    if (item.is_object() && item.contains("minimum_stay_duration")) item["minimum_stay_duration"] = kDemoStaySeconds;
    for (auto& value : item) shortenStays(value);
}

}  // namespace

void registerAdSupplyRoutes(httplib::Server& server) {
    server.Get("/api/v3/ads", [](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("unit_id").empty()) return reply(res, 400, Json{{"error", "unit_id is required"}});
        // Filtering happens before paging, so cursors count positions in the filtered list and a
        // different revenue_types between requests can shift pages.
        std::vector<Json> ads;
        for (const Json& ad : allAds())
            if (revenueTypeAsked(req, ad)) ads.push_back(ad);
        const auto [begin, end] = window(req, "cursor", ads.size());
        Json list = Json::array();
        for (std::size_t i = begin; i < end; ++i) {
            // Each ad is copied so that the per-request URLs and trackers never touch the shared
            // cached list.
            Json ad = ads[i];
            // The click URL is rebuilt on every request because it embeds the request's own origin
            // and query values.
            ad["creative"]["click_url"] = adClickUrl(req, ad);
            pointTrackersAt(ad, originOf(req));
            pointVideoAt(ad, originOf(req));
            shortenStays(ad);
            list.push_back(std::move(ad));
        }
        Json result = {{"ads", list}};
        // A cursor is only sent while ads remain: with 12 ads, "cursor-9" and size 3 serve [9,12)
        // and send none.
        if (end < ads.size()) result["cursor"] = "cursor-" + std::to_string(end);
        std::printf("[stand-in] ads: unit %s, %zu ads from %zu%s\n", req.get_param_value("unit_id").c_str(),
                    list.size(), begin, end < ads.size() ? "" : " (last page)");
        // Flushed so the log line shows at once when stdout is a pipe.
        std::fflush(stdout);
        reply(res, 200, Json{{"result", result}});
    });

    server.Get("/api/v3/content/articles", [](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("unit_id").empty()) return reply(res, 400, Json{{"error", "unit_id is required"}});
        std::vector<Json> articles;
        // Wrapping in commas makes the search match whole ids only: "a,b" becomes ",a,b,", which
        // finds ",a," but not ",ab,"; no categories leaves ",,", which lets every article through.
        const std::string categories = "," + req.get_param_value("categories") + ",";
        for (const Json& article : allArticles()) {
            // Articles without a category id get "" and pass only when no categories are given.
            const std::string category = text(article.value("category", Json::object()).value("id", Json()));
            if (categories == ",," || categories.find("," + category + ",") != std::string::npos)
                articles.push_back(article);
        }
        auto [begin, end] = window(req, "query_key", articles.size());
        // The page is cut to kArticlePage whatever size was asked: size 10 and "qk-3" serve [3,6).
        end = std::min(end, begin + kArticlePage);
        Json list = Json::array();
        for (std::size_t i = begin; i < end; ++i) {
            Json article = articles[i];
            article["creative"]["click_url"] = articleClickUrl(req, article);
            pointTrackersAt(article, originOf(req));
            shortenStays(article);
            list.push_back(std::move(article));
        }
        Json result = {{"articles", list}};
        // The next query key is the first unserved position, sent only while articles remain.
        if (end < articles.size()) result["query_key"] = "qk-" + std::to_string(end);
        std::printf("[stand-in] content/articles: unit %s, %zu articles from %zu%s\n",
                    req.get_param_value("unit_id").c_str(), list.size(), begin,
                    end < articles.size() ? "" : " (last page)");
        std::fflush(stdout);
        // The articles sit under "result", as the ads route nests its list.
        reply(res, 200, Json{{"result", result}});
    });
}

}  // namespace standin
