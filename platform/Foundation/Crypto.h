#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velotra::platform {

/// Message digests over every byte of the input (a zero byte is data like any
/// other). Thread-safe.
///
/// The library reports a failure of the digest engine (only possible when the
/// system's crypto library is configured without these algorithms) by logging
/// one line and answering all-zero bytes / empty text.
class VELOTRAPLATFORM_EXPORT Crypto {
public:
    using MD5Digest = std::array<std::uint8_t, 16>;
    using SHA1Digest = std::array<std::uint8_t, 20>;

    /// MD5 (RFC 1321).
    static MD5Digest md5(std::span<const std::uint8_t> bytes);
    static MD5Digest md5(std::string_view bytes);
    /// MD5 as 32 lower-case hexadecimal digits.
    static std::string md5Hex(std::span<const std::uint8_t> bytes);
    static std::string md5Hex(std::string_view bytes);

    /// SHA-1 (FIPS 180).
    static SHA1Digest sha1(std::span<const std::uint8_t> bytes);
    static SHA1Digest sha1(std::string_view bytes);
    /// SHA-1 as 40 lower-case hexadecimal digits.
    static std::string sha1Hex(std::span<const std::uint8_t> bytes);
    static std::string sha1Hex(std::string_view bytes);

    /// Lower-case hexadecimal form of any bytes.
    static std::string hex(std::span<const std::uint8_t> bytes);
};

}  // namespace velotra::platform
