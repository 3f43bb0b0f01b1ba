#pragma once

#include <string>
#include <string_view>

namespace velotra {

/// Digests of text (the click-URL and reward checksums use the MD5 one).

/// MD5 (RFC 1321) of every byte of the text's UTF-8, zero bytes included, as 32
/// lower-case hexadecimal digits.
std::string mvMD5(std::string_view text);

/// SHA-1 (FIPS 180) of every byte of the text's UTF-8, as 40 lower-case
/// hexadecimal digits.
std::string mvSHA1(std::string_view text);

}  // namespace velotra
