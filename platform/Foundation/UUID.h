#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velotra::platform {

/// A universally unique identifier: sixteen bytes, read from and written as
/// the canonical 36-character text ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
class VELOTRAPLATFORM_EXPORT UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    UUID() = default;  // all zero
    explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

    /// The UUID of canonical text: 8-4-4-4-12 hexadecimal digits of either case,
    /// nothing before or after; nil for anything else.
    static std::optional<UUID> parse(std::string_view text);

    /// Canonical text in upper case.
    std::string uuidString() const;

    const Bytes& bytes() const { return bytes_; }

    friend bool operator==(const UUID&, const UUID&) = default;

private:
    Bytes bytes_{};
};

}  // namespace velotra::platform
