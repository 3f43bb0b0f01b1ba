/*
 * String helpers for building and reading URLs and payloads. They cover literal substring
 * replacement, percent-encoding down to the characters a query allows, splitting a URL's query
 * into a key-value map, and parsing text as a JSON object. Each returns new text or a new value.
 * Failures come back as nullopt rather than as exceptions.
 */
#include <velotra/core/Utils/VLTStringExtra.h>

#include <velotra/platform/Foundation/URL.h>

namespace velotra {

std::string mvStringByReplacing(std::string_view text, std::string_view target, std::string_view replacement) {
    // Without this an empty target is found at the same position forever, since the position
    // advances by its length of zero.
    if (target.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (;;) {
        std::size_t found = text.find(target, at);
        if (found == std::string_view::npos) break;
        out.append(text.substr(at, found - at));
        out.append(replacement);
        // Resuming after the match keeps inserted text out of the search: "aaa" with "a"→"aa"
        // gives "aaaaaa".
        at = found + target.size();
    }
    out.append(text.substr(at));
    return out;
}

// std::to_string keeps the sign, so -42 becomes "-42".
std::string mvStringByReplacing(std::string_view text, std::string_view target, std::int32_t replacement) {
    return mvStringByReplacing(text, target, std::to_string(replacement));
}

std::string mvStringByEncodingURLFormat(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    auto allowed = [](unsigned char c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
        switch (c) {
            case '-': case '.': case '_': case '~':                        // unreserved
            case '!': case '$': case '&': case '\'': case '(': case ')':   // sub-delimiters
            case '*': case '+': case ',': case ';': case '=':
            case ':': case '@': case '/': case '?':
                return true;
            default:
                return false;
        }
    };
    std::string out;
    out.reserve(text.size());
    // Iterating as unsigned char keeps bytes above 0x7F positive for the nibble lookup: é is C3 A9
    // and encodes as "%C3%A9", a space as "%20".
    for (unsigned char c : text) {
        if (allowed(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::optional<std::map<std::string, std::string>> mvDictionaryFromQueryComponents(std::string_view text) {
    std::map<std::string, std::string> out;
    auto url = platform::URL::parse(text);
    // No URL or no query yields an empty map, not nullopt.
    if (!url || !url->query()) return out;
    std::string_view query = *url->query();
    std::size_t start = 0;
    for (;;) {
        std::size_t end = query.find('&', start);
        // When no '&' remains, npos as the length takes the rest of the query as the last
        // component.
        std::string_view component = query.substr(start, end == std::string_view::npos ? end : end - start);
        std::size_t eq = component.find('=');
        // A component without '=', such as "c", adds nothing.
        if (eq != std::string_view::npos) {
            std::string_view key = component.substr(0, eq);
            std::string_view value = component.substr(eq + 1);
            value = value.substr(0, value.find('='));  // parts after a second "=" are dropped
            auto decodedKey = platform::percentDecode(key);
            auto decodedValue = platform::percentDecode(value);
            // One undecodable key or value discards the whole map, including pairs already read.
            if (!decodedKey || !decodedValue) return std::nullopt;
            // Assignment lets a later duplicate replace an earlier one: "a=1&a=3" keeps "3".
            out[*decodedKey] = *decodedValue;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

std::optional<Json> mvTransformToJsonDictionary(std::string_view text) {
    // No callback and no exceptions: bad input comes back as a value instead of throwing.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::nullopt;  // discarded (invalid) parses are not objects either
    return parsed;
}

}  // namespace velotra
