#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velotra::platform::log {

/// Receives each finished line, "[Velotra] " included.
using Sink = std::function<void(const std::string& line)>;

/// Writes "[Velotra] " + message to the sink (stderr by default), one line:
/// control characters of the message (CR, LF, tab, ESC, NUL, DEL, ...) are
/// written as escapes ("\\n", "\\r", "\\t", "\\x1B"), so text from outside
/// (a server's URL, a reply) can never start a line of its own. No gate here:
/// the kit's logging gate decides before calling. Thread-safe.
VELOTRAPLATFORM_EXPORT void write(std::string_view message);

/// The message as write() puts it in the line: control characters escaped.
VELOTRAPLATFORM_EXPORT std::string escapeControls(std::string_view text);

/// The most bytes of one text from outside (a reply, a page's message, a URL)
/// that a line shows.
inline constexpr std::size_t kMaxExcerptBytes = 4096;

/// `text` as a line shows it: whole when it fits in `limit` bytes, else its
/// first whole UTF-8 characters within `limit` and a note of its length
/// ("... (cut; N characters in all)"), so no outside text makes a line of
/// unbounded length.
VELOTRAPLATFORM_EXPORT std::string excerpt(std::string_view text, std::size_t limit = kMaxExcerptBytes);

/// Replaces the sink; an empty sink restores stderr. Returns the previous sink.
VELOTRAPLATFORM_EXPORT Sink setSink(Sink sink);

}  // namespace velotra::platform::log
