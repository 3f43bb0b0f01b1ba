/*
 * Returns the kit's bundle record: the one registered under kIdentifier with the platform bundles
 * when there is one, or else the built-in record, which it registers first so that later reads
 * find it.
 */
#include <velotra/core/Utils/VLTCoreBundle.h>

#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/platform/Services/Services.h>

namespace velotra {

platform::BundleInfo VLTCoreBundle::info() {
    auto bundles = platform::Services::bundles();
    if (auto registered = bundles->bundleWithIdentifier(kIdentifier)) return *registered;
    auto own = builtIn();
    bundles->registerBundle(own);
    return own;
}

platform::BundleInfo VLTCoreBundle::builtIn() {
    platform::BundleInfo b;
    b.name = "Velotra";
    b.identifier = kIdentifier;
    b.shortVersionString = VelotraVersionString;
    b.bundleVersion = VelotraVersionString;
    return b;
}

}  // namespace velotra
