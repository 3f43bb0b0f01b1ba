#pragma once

#include <VelotraExport.h>

#include "core/Launcher/VLTLauncher.h"

#include <memory>
#include <mutex>

namespace velotra {

/// The launcher the facade starts with.
///
/// The routing of clicks to the kit's browsers is not in this build yet: an
/// open keeps the launch info and delegate of the latest open, logs one line
/// through the logging gate saying that nothing was opened, and calls no
/// delegate operation.
class VELOTRA_EXPORT VLTDefaultLauncher : public VLTLauncher {
public:
    VLTDefaultLauncher() = default;

    using VLTLauncher::open;
    void open(std::shared_ptr<VLTLaunchInfo> launchInfo) override;
    void open(std::shared_ptr<VLTLaunchInfo> launchInfo, std::shared_ptr<VLTLauncherEventDelegate> delegate) override;

    /// The launch info and delegate of the latest open.
    std::shared_ptr<VLTLaunchInfo> launchInfo() const;
    std::shared_ptr<VLTLauncherEventDelegate> delegate() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<VLTLaunchInfo> launchInfo_;
    std::shared_ptr<VLTLauncherEventDelegate> delegate_;
};

}  // namespace velotra
