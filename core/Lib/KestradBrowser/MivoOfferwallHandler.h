#pragma once

#include <velotra/platform/Foundation/URL.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

namespace platform {
class WebView;
}

/// Offerwall pages ask the app, through "kestrad://checkInstall" and
/// "kestrad://launchPackage" links, to open another app named by the
/// "packageName" query item, and hear the outcome through the page function
/// Kestrad.handleInstallCheckResult (1: opened, 0: not). Main thread only.
class MivoOfferwallHandler {
public:
    /// Whether the URL is an offerwall link (scheme and host compared exactly).
    static bool canOpenURL(const platform::URL& url);
    /// Handles an offerwall link: opens "packageName" when it is an absolute
    /// URL of an app's own scheme (never a web, file, data, script, about or
    /// blob URL, nor the kit's own scheme), answers the page with 1 or 0, and answers whether it opened.
    /// Not an offerwall link: false, and nothing runs.
    static bool openURL(const platform::URL& url, const std::shared_ptr<platform::WebView>& webView);
    /// The value of the first query item named `key`; none when there is no
    /// such item or it has no value.
    static std::optional<std::string> valueForKey(const std::string& key, const platform::URL& url);
};

}  // namespace velotra
