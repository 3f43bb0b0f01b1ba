/*
 * Turns a VAST document into a VastAd or a coded load error. read() refuses oversized input, then
 * scans the raw text for deep nesting, and only then parses with pugixml. From the root VAST
 * element it takes the first Ad, requires that ad's InLine child and its first Linear creative,
 * and collects the duration, media files, tracking events, click-through and skip offset. Each
 * refusal goes through failure(), so every error has kDomain and a message that starts "VAST
 * document: ".
 */
#include <velotra/platform/Media/VastReader.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace velotra::platform {
namespace {

using namespace vast_error;

std::string trimmed(const char* text) {
    // A null pointer reads as empty; the unsigned char casts keep isspace defined for bytes above
    // 127.
    std::string_view view(text ? text : "");
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.front()))) view.remove_prefix(1);
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.back()))) view.remove_suffix(1);
    return std::string(view);
}

VastReader::Result failure(std::int64_t code, std::string message) {
    return VastReader::Result{std::nullopt, Error(kDomain, code, "VAST document: " + std::move(message))};
}

bool supportedVersion(const std::string& version) {
    if (version.empty()) return true;  // an unlabelled document is read as it stands
    // Accepts a first digit 2, 3 or 4, alone or followed by a dot: "2", "3.0" and "4.1" pass,
    // while "1.0" and "24" fail.
    return (version[0] == '2' || version[0] == '3' || version[0] == '4') && (version.size() == 1 || version[1] == '.');
}

// A pixel size as written; 0 when it is not a number, clamped to int's range.
int dimension(const pugi::xml_node& node, const char* name) {
    // strtoll reads the leading digits and stops at the first other character: "1280px" gives
    // 1280, "wide" gives 0, and a negative value clamps to 0.
    const long long value = std::strtoll(node.attribute(name).value(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, 0, INT_MAX));
}

// The first linear creative of an inline ad, else an empty node.
pugi::xml_node firstLinear(const pugi::xml_node& inlineAd) {
    // Creatives are tried in document order, so a companion that comes before the linear creative
    // is passed over.
    for (pugi::xml_node creative : inlineAd.child("Creatives").children("Creative"))
        if (pugi::xml_node linear = creative.child("Linear")) return linear;
    return {};
}

// Whether the elements of `text` nest deeper than `limit`, read as markup:
// comments, CDATA sections, processing instructions and declarations are
// passed over whole, attribute values to their closing quote. One pass.
bool markupNestsDeeperThan(std::string_view text, std::size_t limit) {
    constexpr std::size_t npos = std::string_view::npos;
    std::size_t depth = 0;
    std::size_t p = 0;
    auto skipPast = [&](std::string_view end, std::size_t from) {
        const std::size_t at = text.find(end, from);
        return at == npos ? npos : at + end.size();
    };
    while ((p = text.find('<', p)) != npos) {
        const std::string_view rest = text.substr(p);
        if (rest.starts_with("<!--")) {
            p = skipPast("-->", p + 4);
        } else if (rest.starts_with("<![CDATA[")) {
            p = skipPast("]]>", p + 9);
        } else if (rest.starts_with("<?")) {
            p = skipPast("?>", p + 2);
        } else if (rest.starts_with("<!")) {
            p = skipPast(">", p + 2);
        } else if (rest.starts_with("</")) {
            // A closing tag at depth 0 leaves depth at 0 instead of wrapping the unsigned count.
            if (depth > 0) --depth;
            p = skipPast(">", p + 2);
        } else {
            // Scans to the tag's closing '>' and ignores any '>' inside a quoted attribute value,
            // such as c="</a>".
            std::size_t i = p + 1;
            char quote = 0;
            for (; i < text.size(); ++i) {
                const char c = text[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (i >= text.size()) return false;  // unterminated: the parser says so
            // A tag ending "/>" opens nothing. Any other opening tag counts, and the answer is
            // known as soon as the count passes limit: with limit 256, the 257th open element
            // returns true.
            if (text[i - 1] != '/' && ++depth > limit) return true;
            p = i + 1;
        }
        // An unclosed comment, CDATA section, instruction or tag leaves p at npos; the scan ends
        // and the parser reports the text as malformed.
        if (p == npos) return false;
    }
    return false;
}

}  // namespace

std::optional<double> VastReader::parseTime(std::string_view text) {
    auto digits = [&](std::size_t at, std::size_t count) {
        for (std::size_t i = at; i < at + count; ++i)
            if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        return true;
    };
    // Positions are fixed: two digits, a colon, two digits, a colon, two digits. Hours are not
    // range-checked, so any value up to 99 passes.
    if (text.size() < 8 || !digits(0, 2) || text[2] != ':' || !digits(3, 2) || text[5] != ':' || !digits(6, 2))
        return std::nullopt;
    auto number = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int minutes = number(3);
    const int secs = number(6);
    if (minutes > 59 || secs > 59) return std::nullopt;
    // "01:02:03.250" gives 3600 + 120 + 3 = 3723, and the fraction below adds 0.25.
    double value = number(0) * 3600.0 + minutes * 60.0 + secs;
    if (text.size() == 8) return value;
    // A dot must follow, with only digits after it, so "00:00:05." and "00:00:05.x" return
    // nullopt.
    if (text[8] != '.' || text.size() == 9 || !digits(9, text.size() - 9)) return std::nullopt;
    double scale = 0.1;
    // Only the first nine fraction digits add to the value; later ones must still be digits but
    // are ignored.
    for (std::size_t i = 9; i < text.size() && i < 18; ++i, scale /= 10) value += (text[i] - '0') * scale;
    return value;
}

VastReader::Result VastReader::read(std::string_view document) {
    if (document.size() > kMaxDocumentBytes)
        return failure(kTooLarge, "the document has " + std::to_string(document.size()) + " bytes, more than the " +
                                      std::to_string(kMaxDocumentBytes) + " read");
    // Depth is checked on the raw text, so the parser never sees deeply nested input.
    if (markupNestsDeeperThan(document, kMaxDepth))
        return failure(kTooDeep, "elements are nested deeper than " + std::to_string(kMaxDepth) + " levels");
    pugi::xml_document doc;
    // pugixml's default flags expand only XML's predefined references, so an entity declared in a
    // DOCTYPE, such as &big; in the tests, stays as text.
    const pugi::xml_parse_result parsed = doc.load_buffer(document.data(), document.size(), pugi::parse_default);
    if (!parsed)
        return failure(kMalformedXML, std::string("malformed XML (") + parsed.description() + " at offset " +
                                          std::to_string(parsed.offset) + ")");
    pugi::xml_node vast = doc.document_element();
    if (std::string_view(vast.name()) != "VAST") return failure(kNotVast, "the root element is not VAST");

    VastAd ad;
    // An absent attribute gives an empty version, which supportedVersion accepts.
    ad.version = vast.attribute("version").value();
    if (!supportedVersion(ad.version)) return failure(kUnsupportedVersion, "version " + ad.version + " is not 2.0 to 4.x");

    pugi::xml_node adNode = vast.child("Ad");
    if (!adNode) return failure(kNoAd, "no ad");
    // A Wrapper is reported as such even when an InLine sits beside it.
    if (adNode.child("Wrapper"))
        return failure(kWrapper, "the ad is a wrapper; wrapped documents are not fetched");
    pugi::xml_node inlineAd = adNode.child("InLine");
    if (!inlineAd) return failure(kNoAd, "the ad is not inline");
    ad.adId = adNode.attribute("id").value();

    pugi::xml_node linear = firstLinear(inlineAd);
    if (!linear) return failure(kNoLinearCreative, "the ad has no linear creative");
    // The skip offset is kept as the raw attribute text, and only when the attribute exists.
    if (pugi::xml_attribute skip = linear.attribute("skipoffset")) ad.skipOffset = std::string(skip.value());

    // A missing Duration gives empty text, which parseTime refuses, so the result is kNoDuration.
    auto duration = parseTime(trimmed(linear.child("Duration").text().get()));
    if (!duration) return failure(kNoDuration, "the linear creative has no duration of the form HH:MM:SS");
    ad.durationSeconds = *duration;

    for (pugi::xml_node file : linear.child("MediaFiles").children("MediaFile")) {
        VastMediaFile media;
        media.url = trimmed(file.text().get());
        // Blank entries are skipped; if every entry is blank the ad fails with kNoMediaFile.
        if (media.url.empty()) continue;
        media.type = file.attribute("type").value();
        media.delivery = file.attribute("delivery").value();
        media.width = dimension(file, "width");
        media.height = dimension(file, "height");
        ad.mediaFiles.push_back(std::move(media));
    }
    if (ad.mediaFiles.empty()) return failure(kNoMediaFile, "the linear creative has no media file");

    for (pugi::xml_node tracking : linear.child("TrackingEvents").children("Tracking"))
        ad.trackingEvents.emplace_back(tracking.attribute("event").value(), trimmed(tracking.text().get()));
    if (pugi::xml_node click = linear.child("VideoClicks").child("ClickThrough"))
        ad.clickThrough = trimmed(click.text().get());
    return Result{std::move(ad), std::nullopt};
}

}  // namespace velotra::platform
