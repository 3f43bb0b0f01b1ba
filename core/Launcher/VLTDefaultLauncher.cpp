#include "core/Launcher/VLTDefaultLauncher.h"

#include "core/Utils/VLTLog.h"

namespace velotra {

void VLTDefaultLauncher::open(std::shared_ptr<VLTLaunchInfo> launchInfo) {
    open(std::move(launchInfo), nullptr);
}

void VLTDefaultLauncher::open(std::shared_ptr<VLTLaunchInfo> launchInfo,
                              std::shared_ptr<VLTLauncherEventDelegate> delegate) {
    {
        std::lock_guard lock(mutex_);
        launchInfo_ = std::move(launchInfo);
        delegate_ = std::move(delegate);
    }
    VLTLog("-[VLTDefaultLauncher openWithLaunchInfo:delegate:] no landing road in this build; nothing was opened");
}

std::shared_ptr<VLTLaunchInfo> VLTDefaultLauncher::launchInfo() const {
    std::lock_guard lock(mutex_);
    return launchInfo_;
}

std::shared_ptr<VLTLauncherEventDelegate> VLTDefaultLauncher::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

}  // namespace velotra
