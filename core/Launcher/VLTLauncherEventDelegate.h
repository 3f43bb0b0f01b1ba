#pragma once

#include <velotra/VelotraExport.h>

#include <memory>

namespace velotra {

class VLTLauncher;
class VLTLaunchInfo;

/// What a host hears about a landing it opened through a launcher. Every
/// operation is required. Called on the main thread.
class VELOTRA_EXPORT VLTLauncherEventDelegate {
public:
    virtual ~VLTLauncherEventDelegate() = default;

    /// `launcher:didOpeningExternalBrowserResponse:` - the landing left the app
    /// (system browser or another app).
    virtual void didOpeningExternalBrowserResponse(VLTLauncher& launcher,
                                                   const std::shared_ptr<VLTLaunchInfo>& launchInfo) = 0;
    /// `launcher:didLandingFailureResponse:status:` - the landing page failed
    /// to load (the default launcher passes status 0).
    virtual void didLandingFailureResponse(VLTLauncher& launcher, const std::shared_ptr<VLTLaunchInfo>& launchInfo,
                                           int status) = 0;
    /// `launcher:didLandingSucceededResponse:` - the minimum stay was reached.
    virtual void didLandingSucceededResponse(VLTLauncher& launcher,
                                             const std::shared_ptr<VLTLaunchInfo>& launchInfo) = 0;
};

}  // namespace velotra
