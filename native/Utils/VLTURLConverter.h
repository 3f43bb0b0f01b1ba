#pragma once

#include <velotra/platform/Foundation/URL.h>

#include <optional>
#include <string>

namespace velotra {

/// Turns server-given URL texts (images, icons, videos, clicks, landings)
/// into URLs.
class VLTURLConverter {
public:
    VLTURLConverter() = delete;

    /// `+stringToURL:` - the text as a URL when it already is one; otherwise
    /// each piece between "?" is percent-encoded with what a URL query allows
    /// (valid %XX escapes and the first "#" are kept as they are) and the
    /// result parsed again. Nil text, or text that is no URL even then, gives nil.
    static std::optional<platform::URL> stringToURL(const std::optional<std::string>& text);
};

}  // namespace velotra
