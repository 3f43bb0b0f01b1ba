#include "core/Launcher/VLTDefaultLauncher.h"

#include "core/Launcher/VLTLaunchInfo.h"
#include "core/Launcher/VLTLauncherEventDelegate.h"

#include "core/Lib/BottomSheet/MivoBottomSheetViewController.h"
#include "core/Lib/KestradBrowser/KestradBrowser.h"
#include "core/Lib/KestradBrowser/KestradBrowserViewController.h"
#include "core/Models/VLTAd.h"
#include "core/Utils/VLTLog.h"
#include "platform/Foundation/OperatingSystem.h"
#include "platform/Foundation/URL.h"
#include "platform/Services/Services.h"
#include "platform/UI/Application.h"

#include <exception>

namespace velotra {

void VLTDefaultLauncher::open(std::shared_ptr<VLTLaunchInfo> launchInfo) {
    open(std::move(launchInfo), nullptr);
}

void VLTDefaultLauncher::open(std::shared_ptr<VLTLaunchInfo> launchInfo,
                              std::shared_ptr<VLTLauncherEventDelegate> delegate) {
    {
        std::lock_guard lock(mutex_);
        launchInfo_ = launchInfo;
        delegate_ = std::move(delegate);
    }
    if (!launchInfo) {
        VLTLog("-[VLTDefaultLauncher openWithLaunchInfo:delegate:] no launch info; nothing was opened");
        return;
    }

    if (launchInfo->ad() && launchInfo->ad()->isActionType()) {
        prepareLanding(*launchInfo);
        openBottomSheet();
        return;
    }

    if (launchInfo->shouldLandingExternalBrowser()) {
        tellDelegate("launcher:didOpeningExternalBrowserResponse:",
                     [this](VLTLauncherEventDelegate& d, const std::shared_ptr<VLTLaunchInfo>& info) {
                         d.didOpeningExternalBrowserResponse(*this, info);
                     });
        launchExternalBrowser(launchInfo->url());
        return;
    }

    prepareLanding(*launchInfo);
    auto hub = KestradBrowser::sharedInstance();
    auto self = weak_from_this().lock();
    if (self) hub->addBrowserEventDelegate(self);
    if (!hub->open()) {
        // Nothing was presented: this launcher must not hear the next browser's events.
        hub->removeBrowserEventDelegate(this);
    }
}

// The hub's landing info belongs to this click only when its URL is the
// click's; otherwise an earlier ad's page, title and badge would show.
void VLTDefaultLauncher::prepareLanding(const VLTLaunchInfo& launchInfo) {
    auto hub = KestradBrowser::sharedInstance();
    auto current = hub->landingInfo();
    if (current && current->url() == launchInfo.url()) return;
    hub->setLandingInfo(std::make_shared<MivoLandingInfo>(std::nullopt, launchInfo.url(), 0, 0));
}

void VLTDefaultLauncher::openBottomSheet() {
    auto top = platform::Services::application()->topViewController();
    if (!top) {
        VLTLog("-[VLTDefaultLauncher openWithLaunchInfo:delegate:] no top view controller; no sheet was shown");
        return;
    }
    // The sheet holds the screen as its child: the screen lives while the sheet
    // shows it, and its disappearance when the sheet closes stops its stay
    // timer and reports the close.
    auto screen = KestradBrowser::sharedInstance()->browserViewController();
    MivoBottomSheetViewController::presentOnViewController(top, screen);
}

void VLTDefaultLauncher::launchExternalBrowser(const std::string& url) {
    auto parsed = platform::URL::parse(url);
    if (!parsed) {
        VLTLog("-[VLTDefaultLauncher launchExternalBrowserWithUrl:] not a URL; nothing was opened");
        return;
    }
    auto application = platform::Services::application();
    if (platform::OperatingSystem::isAtLeast({10, 0, 0})) {
        application->openURL(*parsed, {}, {});
    } else {
        application->openURL(*parsed, true);
    }
}

std::shared_ptr<VLTLaunchInfo> VLTDefaultLauncher::launchInfo() const {
    std::lock_guard lock(mutex_);
    return launchInfo_;
}

std::shared_ptr<VLTLauncherEventDelegate> VLTDefaultLauncher::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

void VLTDefaultLauncher::unregister() { KestradBrowser::sharedInstance()->removeBrowserEventDelegate(this); }

void VLTDefaultLauncher::tellDelegate(
    const char* what,
    const std::function<void(VLTLauncherEventDelegate&, const std::shared_ptr<VLTLaunchInfo>&)>& call) {
    std::shared_ptr<VLTLauncherEventDelegate> delegate;
    std::shared_ptr<VLTLaunchInfo> info;
    {
        std::lock_guard lock(mutex_);
        delegate = delegate_;
        info = launchInfo_;
    }
    if (!delegate) return;
    try {
        call(*delegate, info);
    } catch (const std::exception& e) {
        VLTLogAlways(std::string("launch-event delegate threw in ") + what + ": " + e.what());
    } catch (...) {
        VLTLogAlways(std::string("launch-event delegate threw in ") + what);
    }
}

void VLTDefaultLauncher::didBrowserOpened() { VLTLog("-[VLTDefaultLauncher didBrowserOpened]"); }

void VLTDefaultLauncher::didBrowserClosed() {
    VLTLog("-[VLTDefaultLauncher didBrowserClosed]");
    unregister();
}

void VLTDefaultLauncher::didPageLoaded() { VLTLog("-[VLTDefaultLauncher didPageLoaded]"); }

void VLTDefaultLauncher::didPageLoadError() {
    VLTLog("-[VLTDefaultLauncher didPageLoadError]");
    auto self = weak_from_this().lock();  // the hub may have held the last reference
    unregister();
    tellDelegate("launcher:didLandingFailureResponse:status:",
                 [this](VLTLauncherEventDelegate& d, const std::shared_ptr<VLTLaunchInfo>& info) {
                     d.didLandingFailureResponse(*this, info, 0);
                 });
}

void VLTDefaultLauncher::didUrlLoading(const std::string& url) {
    VLTLog("-[VLTDefaultLauncher didUrlLoadingWithUrl:] - " + url);
}

void VLTDefaultLauncher::didDeepLinkOpened() {
    VLTLog("-[VLTDefaultLauncher didDeepLinkOpened]");
    auto self = weak_from_this().lock();
    unregister();
    tellDelegate("launcher:didOpeningExternalBrowserResponse:",
                 [this](VLTLauncherEventDelegate& d, const std::shared_ptr<VLTLaunchInfo>& info) {
                     d.didOpeningExternalBrowserResponse(*this, info);
                 });
}

void VLTDefaultLauncher::didLanding() {
    VLTLog("-[VLTDefaultLauncher didLanding]");
    auto self = weak_from_this().lock();
    unregister();
    tellDelegate("launcher:didLandingSucceededResponse:",
                 [this](VLTLauncherEventDelegate& d, const std::shared_ptr<VLTLaunchInfo>& info) {
                     d.didLandingSucceededResponse(*this, info);
                 });
}

}  // namespace velotra
