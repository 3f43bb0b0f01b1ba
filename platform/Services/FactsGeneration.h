#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <cstdint>

namespace velotra::platform::facts {

/// Counts the changes of device facts made through the platform layer: a
/// facility installed or reset, a fact set on the device or telephony, the
/// main bundle set (a facility's first, default creation is no change). A cache of those facts reads them again when it has moved.
/// Thread-safe.
VELOTRAPLATFORM_EXPORT std::uint64_t generation();

/// Moves the generation on (the facilities call it; nothing else should).
VELOTRAPLATFORM_EXPORT void changed();

/// True while the system's reports of link and address changes are being
/// watched (a thread of the reachability service, blocked on a routing
/// socket, started by the first call in a process): each report moves the
/// generation, as a test's change of the reachability service's answers
/// does, so a reader that needs the network facts often
/// (every request) reads them again only when the generation moved. False
/// when the system offers no such reports: read them every time.
VELOTRAPLATFORM_EXPORT bool networkChangesReported();

}  // namespace velotra::platform::facts
