/*
 * Wraps BinaryDocument with the magic "VARC" and kVersion and adds one rule on each side: only a
 * JSON object is encoded, and a decoded value that is not an object is refused.
 */
#include <velotra/platform/Foundation/Archive.h>

#include <velotra/platform/Foundation/BinaryDocument.h>

namespace velotra::platform {
namespace {
constexpr BinaryDocument::Magic kMagic{'V', 'A', 'R', 'C'};
}

std::optional<Data> Archive::encode(const nlohmann::json& dictionary, std::string* error) {
    if (!dictionary.is_object()) {
        if (error) *error = "an archive holds a dictionary";
        return std::nullopt;
    }
    return BinaryDocument::encode(kMagic, kVersion, dictionary, error);
}

std::optional<nlohmann::json> Archive::decode(std::span<const std::uint8_t> bytes, std::string* error) {
    auto value = BinaryDocument::decode(kMagic, kVersion, bytes, error);
    // Failures inside BinaryDocument::decode keep its own message. Only a well-formed non-object
    // gets this one.
    if (value && !value->is_object()) {
        if (error) *error = "the archive does not hold a dictionary";
        return std::nullopt;
    }
    return value;
}

}  // namespace velotra::platform
