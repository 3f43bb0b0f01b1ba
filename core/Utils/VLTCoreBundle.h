#pragma once

#include <velotra/platform/Services/Bundles.h>

namespace velotra {

/// The core library's own bundle facts. The library registers them with the
/// installed platform::Bundles under kIdentifier the first time they are read
/// (after a reset of the platform services, again); a record registered there
/// before (by a test) is used as it is.
///
/// Built in: name "Velotra", identifier kIdentifier, short version string and
/// bundle version both the library's version text (VelotraVersionString).
class VLTCoreBundle {
public:
    static constexpr const char* kIdentifier = "com.velotra.Velotra";

    VLTCoreBundle() = delete;

    /// The registered record (registering the built-in one when there is none).
    static platform::BundleInfo info();

    /// The facts this build of the library carries.
    static platform::BundleInfo builtIn();
};

}  // namespace velotra
