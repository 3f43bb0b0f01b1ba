#pragma once

#include <velotra/VelotraExport.h>

#include <string>

namespace velotra {

/// A listener of the in-app browser's events, as the browser hub relays them.
/// Every operation is required. Called on the main thread.
class VELOTRA_EXPORT KestradBrowserEventDelegate {
public:
    virtual ~KestradBrowserEventDelegate() = default;

    /// The browser screen was created (its view first loaded).
    virtual void didBrowserOpened() = 0;
    /// The browser screen disappeared.
    virtual void didBrowserClosed() = 0;
    /// A navigation finished at a URL other than the last finished one.
    virtual void didPageLoaded() = 0;
    /// A committed navigation failed.
    virtual void didPageLoadError() = 0;
    /// `didUrlLoadingWithUrl:` - a main-frame navigation reached the browser's policy steps.
    virtual void didUrlLoading(const std::string& url) = 0;
    /// An app link was opened before the first page had finished; the browser closes.
    virtual void didDeepLinkOpened() = 0;
    /// The timed stay reached the minimum stay.
    virtual void didLanding() = 0;
};

}  // namespace velotra
