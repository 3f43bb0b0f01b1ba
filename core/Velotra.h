#pragma once

#include <VelotraExport.h>

#include "core/Launcher/VLTLauncher.h"
#include "core/VLTConfig.h"
#include "core/VLTUserPreference.h"

#include <memory>
#include <mutex>

namespace velotra {

/// The host's entry point into the kit. One shared instance lives for the
/// process; it holds the configuration, the user preference and the launcher.
///
/// Each of the three may be replaced from any thread at any time; readers get
/// the value current at that moment (a shared_ptr they may keep).
class VELOTRA_EXPORT Velotra {
public:
    /// The one facade, created on first use with a preference of autoplay type 0
    /// and a VLTDefaultLauncher.
    static std::shared_ptr<Velotra> sharedInstance();

    /// `initializeWithConfig:`: stores the configuration and opens (or closes)
    /// the logging gate as its `logging` says. A null configuration closes the
    /// gate. Call it before anything reaches the kit's provider: the provider
    /// reads the app-group id once, when it is created.
    static void initializeWithConfig(std::shared_ptr<VLTConfig> config);

    /// `setUserPreference:`: stores it; null is stored as null.
    static void setUserPreference(std::shared_ptr<VLTUserPreference> preference);

    /// `setLauncher:`: stores it; null stores a new VLTDefaultLauncher instead.
    static void setLauncher(std::shared_ptr<VLTLauncher> launcher);

    /// Null until initializeWithConfig.
    std::shared_ptr<VLTConfig> config() const;
    /// May be null when the host set none.
    std::shared_ptr<VLTUserPreference> userPreference() const;
    /// Never null.
    std::shared_ptr<VLTLauncher> launcher() const;

    /// The preference's autoplay type, 0 with no preference set.
    VLTAutoPlayType autoplayType() const;

    Velotra(const Velotra&) = delete;
    Velotra& operator=(const Velotra&) = delete;

private:
    Velotra();
    void resetForTests();

    mutable std::mutex mutex_;
    std::shared_ptr<VLTConfig> config_;
    std::shared_ptr<VLTUserPreference> userPreference_;
    std::shared_ptr<VLTLauncher> launcher_;
};

}  // namespace velotra
