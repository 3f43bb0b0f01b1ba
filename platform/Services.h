#pragma once

#include <VelotraPlatformExport.h>

#include "platform/Clock.h"

#include <memory>

namespace velotra::platform {

/// The bundle of facilities that stand in for the phone's services.
/// Each accessor installs the Linux default on first use; tests install fakes
/// (through the setters) before the kit touches them. Thread-safe.
///
/// Facilities with a shared instance of their own (RunLoop::main(),
/// NotificationCenter::defaultCenter(), KeyValueStore::standard(), ...) are
/// reached through their classes; the ones here are those a test replaces.
class VELOTRAPLATFORM_EXPORT Services {
public:
    static std::shared_ptr<Clock> clock();
    static void setClock(std::shared_ptr<Clock> clock);

    /// Puts every facility back to its Linux default.
    static void reset();
};

}  // namespace velotra::platform
