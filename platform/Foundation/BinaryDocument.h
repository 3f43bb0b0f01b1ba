#pragma once

#include <velotra/platform/Foundation/Data.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velotra::platform {

/// The envelope of our binary files and archives: a 4-byte magic, one version
/// byte, then one CBOR item. Internal to the platform library (archives and the
/// key-value store's files).
class BinaryDocument {
public:
    using Magic = std::array<char, 4>;

    /// Deepest nesting of arrays and objects accepted on either side.
    static constexpr std::size_t kMaxDepth = 64;

    /// The encoded document, or nullopt (with a reason) when `value` nests
    /// deeper than kMaxDepth.
    static std::optional<Data> encode(const Magic& magic, std::uint8_t version, const nlohmann::json& value,
                                      std::string* error = nullptr);

    /// The CBOR item, or nullopt with a reason: wrong magic, other version,
    /// truncated or malformed CBOR, trailing bytes, CBOR tags, or nesting
    /// deeper than kMaxDepth. Never throws.
    static std::optional<nlohmann::json> decode(const Magic& magic, std::uint8_t version,
                                                std::span<const std::uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace velotra::platform
