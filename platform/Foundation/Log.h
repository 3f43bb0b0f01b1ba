#pragma once

#include <VelotraPlatformExport.h>

#include <functional>
#include <string>
#include <string_view>

namespace velotra::platform::log {

/// Receives each finished line, "[Velotra] " included.
using Sink = std::function<void(const std::string& line)>;

/// Writes "[Velotra] " + message to the sink (stderr by default). No gate here:
/// the kit's logging gate decides before calling. Thread-safe.
VELOTRAPLATFORM_EXPORT void write(std::string_view message);

/// Replaces the sink; an empty sink restores stderr. Returns the previous sink.
VELOTRAPLATFORM_EXPORT Sink setSink(Sink sink);

}  // namespace velotra::platform::log
