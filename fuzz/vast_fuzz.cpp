// Any text goes through the VAST rewrite and the VAST reader without a crash,
// a leak or undefined behaviour, and:
//  - the rewrite only removes: its result is never longer, and text without
//    any of the names it looks for comes back unchanged;
//  - a document the reader accepts has a media file with a URL and a
//    duration of 0 or more.
#include <velotra/Libraries/MivoVideoPlayer/MivoVastRewrite.h>
#include <velotra/platform/Media/VastReader.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void checkRead(std::string_view document) {
    const auto result = velotra::platform::VastReader::read(document);
    require(result.ad.has_value() != result.error.has_value());
    if (result.ad) {
        require(!result.ad->mediaFiles.empty() && !result.ad->mediaFiles.front().url.empty());
        require(result.ad->durationSeconds >= 0);
    } else {
        require(!result.error->message.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string rewritten = velotra::mivo_vast::removeUiRelatedTags(input);
    require(rewritten.size() <= input.size());
    if (input.find("ClickThrough") == std::string_view::npos && input.find("skipoffset") == std::string_view::npos &&
        input.find("Tracking") == std::string_view::npos)
        require(rewritten == input);
    checkRead(input);
    checkRead(rewritten);
    return 0;
}
