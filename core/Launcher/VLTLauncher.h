#pragma once

#include <velotra/VelotraExport.h>

#include <memory>

namespace velotra {

class VLTLaunchInfo;
class VLTLauncherEventDelegate;

/// What opens a click's landing page. The facade holds one (a
/// VLTDefaultLauncher unless the host sets its own); the native views hand it
/// a launch info for every click. Called on the main thread.
class VELOTRA_EXPORT VLTLauncher {
public:
    virtual ~VLTLauncher();

    /// `openWithLaunchInfo:`: open with no launch-event delegate.
    virtual void open(std::shared_ptr<VLTLaunchInfo> launchInfo) = 0;

    /// `openWithLaunchInfo:delegate:`: the delegate (may be null) hears how the
    /// landing went.
    virtual void open(std::shared_ptr<VLTLaunchInfo> launchInfo, std::shared_ptr<VLTLauncherEventDelegate> delegate) = 0;
};

}  // namespace velotra
