#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Error.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velotra::platform {

/// Load errors of a VAST document (codes of vast_error::kDomain).
namespace vast_error {
inline constexpr const char* kDomain = "VelotraVastErrorDomain";
inline constexpr std::int64_t kMalformedXML = 1;
inline constexpr std::int64_t kNotVast = 2;            // the root is not a VAST element
inline constexpr std::int64_t kUnsupportedVersion = 3;  // not 2.x to 4.x
inline constexpr std::int64_t kNoAd = 4;
inline constexpr std::int64_t kWrapper = 5;            // a wrapper would need a fetch
inline constexpr std::int64_t kNoLinearCreative = 6;
inline constexpr std::int64_t kNoMediaFile = 7;
inline constexpr std::int64_t kNoDuration = 8;
inline constexpr std::int64_t kPlaybackFailed = 9;     // a failure while the ad plays
inline constexpr std::int64_t kTooLarge = 10;          // over VastReader::kMaxDocumentBytes
inline constexpr std::int64_t kTooDeep = 11;           // elements nested deeper than VastReader::kMaxDepth
}  // namespace vast_error

struct VELOTRAPLATFORM_EXPORT VastMediaFile {
    std::string url;
    std::string type;      // MIME type, as written
    std::string delivery;  // "progressive" or "streaming", as written
    int width = 0;
    int height = 0;
};

/// The linear ad of an inline VAST document, as far as the player needs it.
struct VELOTRAPLATFORM_EXPORT VastAd {
    std::string version;
    std::string adId;
    double durationSeconds = 0;
    std::vector<VastMediaFile> mediaFiles;                           // in document order
    std::vector<std::pair<std::string, std::string>> trackingEvents;  // event, URL
    std::optional<std::string> clickThrough;
    std::optional<std::string> skipOffset;
};

/// Reads a VAST 2.0 to 4.x document (pugixml; no DTD, no entity beyond XML's
/// own, nothing fetched). The first ad must be inline with a linear creative
/// that has a duration and at least one media file with a URL; companions,
/// extensions and other creatives beside it are skipped. A wrapper, a
/// document without those parts and malformed XML are load errors whose
/// message says which. A document larger than kMaxDocumentBytes, or whose
/// elements nest deeper than kMaxDepth, is refused before it is parsed
/// (kTooLarge, kTooDeep). Pure and thread-safe.
class VELOTRAPLATFORM_EXPORT VastReader {
public:
    /// The largest document read: the bound of a server's reply.
    static constexpr std::size_t kMaxDocumentBytes = 16u * 1024u * 1024u;
    /// The deepest nesting of elements read (a VAST document needs about ten).
    static constexpr std::size_t kMaxDepth = 256;

    struct Result {
        std::optional<VastAd> ad;
        std::optional<Error> error;
    };
    static Result read(std::string_view document);

    /// "HH:MM:SS" or "HH:MM:SS.mmm" in seconds; nullopt for anything else.
    static std::optional<double> parseTime(std::string_view text);
};

}  // namespace velotra::platform
