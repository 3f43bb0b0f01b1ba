#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Data.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <string>

namespace velotra::platform {

/// The keyed archive: a dictionary of texts, integers, doubles, booleans,
/// nulls, bytes and nested dictionaries and arrays, turned into bytes and back.
///
/// Format (ours): the magic "VARC", one version byte (1), then the dictionary
/// as one CBOR item. Integers and doubles stay apart (1 and 1.0 come back as
/// what they were). Nesting is limited to 64 levels on both sides.
class VELOTRAPLATFORM_EXPORT Archive {
public:
    static constexpr std::uint8_t kVersion = 1;

    /// The archive of `dictionary`; nullopt (with a reason) when it is not a
    /// dictionary or nests too deeply.
    static std::optional<Data> encode(const nlohmann::json& dictionary, std::string* error = nullptr);

    /// The dictionary back; nullopt (with a reason) for anything that is not an
    /// archive of a dictionary in this format and version: other bytes,
    /// truncated or trailing data, another version, a non-dictionary. Never throws.
    static std::optional<nlohmann::json> decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace velotra::platform
