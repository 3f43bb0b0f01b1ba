#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace velotra::platform {

/// What a bundle says about itself: name, identifier, the two versions and
/// its Info.plist-like keys (text values).
struct VELOTRAPLATFORM_EXPORT BundleInfo {
    std::string name;
    std::string identifier;
    /// The marketing version ("1.4.2").
    std::string shortVersionString;
    /// The build number ("142").
    std::string bundleVersion;
    std::map<std::string, std::string> info;

    /// The value of an info key; nil when absent.
    std::optional<std::string> infoValue(const std::string& key) const;
};

/// The bundles of the process: the host app's main bundle and the bundles that
/// libraries register for themselves (each library registers its own facts,
/// built in, under its identifier). Thread-safe. Installed through Services::bundles().
///
/// Linux default of the main bundle: name = the basename of /proc/self/exe,
/// identifier = "local." + the name (characters other than letters, digits,
/// '-' and '.' become '-'), versions "1.0" and "1", no info keys. A host sets
/// its own facts with setMainBundle().
class VELOTRAPLATFORM_EXPORT Bundles {
public:
    Bundles();
    virtual ~Bundles() = default;
    Bundles(const Bundles&) = delete;
    Bundles& operator=(const Bundles&) = delete;

    virtual BundleInfo mainBundle() const;
    void setMainBundle(BundleInfo bundle);

    /// Adds or replaces the bundle of that identifier.
    void registerBundle(BundleInfo bundle);
    /// The registered bundle, or the main bundle when the identifier is its; nil otherwise.
    std::optional<BundleInfo> bundleWithIdentifier(const std::string& identifier) const;

    /// The main bundle's facts as the Linux process gives them.
    static BundleInfo processDefaults();

private:
    mutable std::mutex mutex_;
    BundleInfo main_;
    std::map<std::string, BundleInfo> registered_;
};

}  // namespace velotra::platform
