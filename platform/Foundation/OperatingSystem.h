#pragma once

#include <VelotraPlatformExport.h>

#include <compare>
#include <string_view>

namespace velotra::platform {

/// A system version as major.minor.patch numbers.
struct VELOTRAPLATFORM_EXPORT OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    /// Reads the leading dot-separated numbers of a version text ("14",
    /// "22.04", "6.1.0-13-amd64" gives 6.1.0); missing or unreadable parts are 0.
    static OperatingSystemVersion parse(std::string_view text);

    friend auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

/// The running system's version, as the device facility reports it
/// (Services::device()->systemVersion(), which tests set).
class VELOTRAPLATFORM_EXPORT OperatingSystem {
public:
    static OperatingSystemVersion version();

    /// isOperatingSystemAtLeastVersion:
    static bool isAtLeast(const OperatingSystemVersion& version);
};

}  // namespace velotra::platform
