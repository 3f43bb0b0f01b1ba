#pragma once

#include <VelotraPlatformExport.h>

#include <cstdint>

namespace velotra::platform::facts {

/// Counts the changes of device facts made through the platform layer: a
/// facility installed or reset, a fact set on the device or telephony, the
/// main bundle set (a facility's first, default creation is no change). A cache of those facts reads them again when it has moved.
/// Thread-safe.
VELOTRAPLATFORM_EXPORT std::uint64_t generation();

/// Moves the generation on (the facilities call it; nothing else should).
VELOTRAPLATFORM_EXPORT void changed();

}  // namespace velotra::platform::facts
