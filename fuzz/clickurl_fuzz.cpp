// Any click URL, user id, payload and extra (the input's first three newlines
// separate them; an extra that is not a JSON object is wrapped in one) go
// through the click-URL encoder and the query reader without a crash, a leak
// or undefined behaviour, and:
//  - a URL that parsed before encoding still parses after it, and carries no
//    "__check__" any more;
//  - a value encoded for the query decodes back to itself;
//  - the checksum of any text is 32 lower-case hex digits.
#include <velotra/core/Ad/VLTClickUrlEncoder.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTUserProfile.h>
#include <velotra/core/Utils/VLTStringExtra.h>
#include <velotra/platform/Foundation/URL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

using velotra::Json;

namespace {

// Cuts the next field off `rest` at the first newline (the rest when there is none).
std::string_view nextField(std::string_view& rest) {
    const std::size_t cut = rest.find('\n');
    std::string_view field = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    return field;
}

void require(bool condition) {
    if (!condition) std::abort();
}

bool isChecksum(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view rest = input;
    const std::string url(nextField(rest));
    const std::string userId(nextField(rest));
    const std::string payload(nextField(rest));
    const std::string extraText(rest);

    Json extra = Json::parse(extraText, nullptr, /*allow_exceptions=*/false);
    if (!extra.is_object()) extra = Json{{"text", extraText}};

    // The vendor id is the platform's UUID text, inserted as it is.
    auto profile = velotra::VLTUserProfile::fromDictionary(
        Json{{"user_id", userId}, {"ifv", "6F9619FF-8B86-D011-B42D-00CF4FC964FF"}});
    auto ad = std::make_shared<velotra::VLTAd>(
        Json{{"id", 1}, {"payload", payload}, {"extra", extra}, {"creative", {{"click_url", url}}}}, "unit",
        velotra::platform::Clock::WallTime{});

    const bool parsedBefore = velotra::platform::URL::parse(url).has_value();
    for (const auto& item : {ad, std::shared_ptr<velotra::VLTAd>()}) {
        auto encoded = velotra::VLTClickUrlEncoder(url, item, profile).encode(1767229199);
        if (encoded && parsedBefore) {
            require(velotra::platform::URL::parse(*encoded).has_value());
            require(encoded->find("__check__") == std::string::npos);
        }
    }

    for (const std::string& value : {userId, payload}) {
        auto decoded = velotra::platform::percentDecode(velotra::platform::percentEncode(value));
        if (decoded) require(*decoded == value);
    }

    require(isChecksum(velotra::VLTClickUrlEncoder::generateChecksum(input)));
    (void)velotra::mvDictionaryFromQueryComponents(input);
    return 0;
}
