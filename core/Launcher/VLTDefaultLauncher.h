#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Launcher/VLTLauncher.h>
#include <velotra/core/Lib/KestradBrowser/KestradBrowserEventDelegate.h>

#include <functional>
#include <memory>
#include <string>

namespace velotra {

class MivoBottomSheetViewController;

/// The launcher the facade starts with. It opens a click's landing on one of
/// three roads: action-type ads in the in-app browser inside a bottom sheet;
/// clicks that ask for it in the system browser; everything else in the
/// full-screen in-app browser, whose events it then turns into calls on the
/// launch-event delegate of the latest open.
///
/// A landing that will not be shown in the in-app browser (the external
/// road, a sheet or browser that could not be presented) is ended on the hub
/// (KestradBrowser::endLanding), so what listens for it hears it closed. The
/// external road tells the delegate the landing left the app only for a URL
/// the system can open; for any other it reports the landing's failure
/// (status 0) and hands nothing to the system. An open while the hub's
/// browser is being presented (KestradBrowser::isPresentingBrowser) opens
/// nothing and changes nothing: its delegate hears the failure (status 0) on
/// the next main-queue turn.
///
/// The in-app roads show the browser hub's landing info when it belongs to
/// this click (the same address, compared parsed and normalised); otherwise they show the launch URL with no title, no
/// reward and no minimum stay. Make it with std::make_shared: the hub holds it
/// while it listens. Main thread only (checked in debug builds); it holds no lock.
class VELOTRA_EXPORT VLTDefaultLauncher : public VLTLauncher,
                                          public KestradBrowserEventDelegate,
                                          public std::enable_shared_from_this<VLTDefaultLauncher> {
public:
    VLTDefaultLauncher() = default;

    using VLTLauncher::open;
    /// `openWithLaunchInfo:` - no launch-event delegate.
    void open(std::shared_ptr<VLTLaunchInfo> launchInfo) override;
    /// `openWithLaunchInfo:delegate:` - routes the click; reports nothing synchronously.
    void open(std::shared_ptr<VLTLaunchInfo> launchInfo, std::shared_ptr<VLTLauncherEventDelegate> delegate) override;

    /// `launchExternalBrowserWithUrl:` - opens the URL outside the app; text
    /// that is not a URL is dropped with a log line.
    void launchExternalBrowser(const std::string& url);

    /// The launch info and delegate of the latest open, until its road ends:
    /// at once on the external and sheet roads and when nothing could be
    /// presented, else at the in-app browser's first outcome (closed, load
    /// error, deep link, landed). The launcher then holds no ad of it.
    std::shared_ptr<VLTLaunchInfo> launchInfo() const;
    std::shared_ptr<VLTLauncherEventDelegate> delegate() const;

    // KestradBrowserEventDelegate (heard while registered with the hub)
    void didBrowserOpened() override;
    void didBrowserClosed() override;
    void didPageLoaded() override;
    void didPageLoadError() override;
    void didUrlLoading(const std::string& url) override;
    void didDeepLinkOpened() override;
    void didLanding() override;

private:
    void prepareLanding(const VLTLaunchInfo& launchInfo);
    void openBottomSheet();
    void unregister();
    void forgetLaunch();
    void endRoad(const char* what,
                 const std::function<void(VLTLauncherEventDelegate&, const std::shared_ptr<VLTLaunchInfo>&)>& call);
    void tellDelegate(const char* what,
                      const std::function<void(VLTLauncherEventDelegate&, const std::shared_ptr<VLTLaunchInfo>&)>& call);

    std::shared_ptr<VLTLaunchInfo> launchInfo_;
    std::shared_ptr<VLTLauncherEventDelegate> delegate_;
};

}  // namespace velotra
