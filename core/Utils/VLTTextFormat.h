#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velotra {

/// Texts with a number in them (resource strings, host options).
///
/// Such a text is never handed to printf: it comes from a string table or a
/// host and may hold any "%" sequence. These helpers do the one substitution the
/// kit needs and treat everything else as plain text.

/// Replaces the first integer placeholder of `text` by the decimal digits of
/// `value` and leaves the rest of the text as it is.
///
/// Integer placeholders are "%d" and "%i", optionally with the length "l" or
/// "ll" ("%ld", "%lld", "%li", "%lli"). "%%" anywhere is an escaped percent
/// sign and becomes "%"; every other "%" sequence (a later placeholder, "%@",
/// "%s", a lone "%" at the end) stays literal.
std::string VLTFillFirstIntegerPlaceholder(std::string_view text, std::int64_t value);

}  // namespace velotra
