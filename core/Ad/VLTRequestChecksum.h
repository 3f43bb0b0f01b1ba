#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velotra {

/// The kit's request checksum, shared by the click-URL encoder ("__check__")
/// and the landing reward request ("check"): the MD5 (lower-case hex) of the
/// signing text, which is the build's checksum prefix followed, for each of
/// the twelve signed fields in order, by ":" and the field's value; a missing
/// field is written as "(null)".
///
/// Internal to the kit. The prefix is a build-time setting (the CMake cache
/// variable VELOTRA_CHECKSUM_PREFIX); it must never reach a log line.
class VLTRequestChecksum {
public:
    /// The twelve signed fields, in signing order.
    static const std::array<std::string_view, 12>& fieldNames();

    /// The build's three-character checksum prefix.
    static std::string_view prefix();

    /// What a missing field is written as.
    static constexpr std::string_view kNullMarker = "(null)";

    /// Answers a field's value, or nil when the field is missing.
    using FieldLookup = std::function<std::optional<std::string>(std::string_view field)>;

    /// The signing text of the fields `lookup` answers (it holds the prefix).
    static std::string signingText(const FieldLookup& lookup);

    /// The checksum of the fields `lookup` answers: 32 lower-case hex digits.
    static std::string checksum(const FieldLookup& lookup);
    /// The checksum of the fields in `fields` (absent names are missing).
    static std::string checksum(const std::map<std::string, std::string>& fields);

    VLTRequestChecksum() = delete;
};

}  // namespace velotra
