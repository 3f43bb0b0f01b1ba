#pragma once

#include <VelotraWebInterfaceExport.h>

#include <string>

namespace velotra {

/// The security origin of the frame that posted a script message: scheme,
/// host and port. Port 0 stands for the scheme's default port (80 for http,
/// 443 for https). Scheme and host compare without regard to ASCII case;
/// nothing else is loosened (no wildcards, no parent domains).
struct VELOTRAWEBINTERFACE_EXPORT VLTSecurityOrigin {
    std::string scheme;
    std::string host;
    int port = 0;

    /// Whether both name the same origin.
    bool matches(const VLTSecurityOrigin& other) const;
};

}  // namespace velotra
