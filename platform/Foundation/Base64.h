#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <optional>
#include <string>
#include <string_view>

namespace velotra::platform {

/// Base64 (the standard alphabet, "=" padding) of `bytes`. With
/// `lineLength64`, a carriage return and line feed follow every 64 characters
/// that more characters follow (none at the end).
VELOTRAPLATFORM_EXPORT std::string base64Encode(std::string_view bytes, bool lineLength64 = false);

/// The bytes of Base64 text; carriage returns and line feeds are skipped.
/// Nil for any other character outside the alphabet, or misplaced padding.
VELOTRAPLATFORM_EXPORT std::optional<std::string> base64Decode(std::string_view text);

}  // namespace velotra::platform
