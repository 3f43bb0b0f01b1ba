#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Web/Navigation.h>

#include <memory>

namespace velotra::platform {

class WebView;
class WebViewConfiguration;

/// The UI delegate of a web view (held weakly; held strongly during each of
/// its own callbacks). Main thread only.
class VELOTRAPLATFORM_EXPORT UIDelegate {
public:
    virtual ~UIDelegate() = default;

    /// webView:createWebViewWithConfiguration:forNavigationAction:windowFeatures:
    /// — asked when the policy allowed a navigation that targets a new window.
    /// A returned web view loads the action's request; the default returns none
    /// and nothing is loaded.
    virtual std::shared_ptr<WebView> createWebView(WebView& webView,
                                                   const std::shared_ptr<WebViewConfiguration>& configuration,
                                                   const NavigationAction& action, const WindowFeatures& features);
};

}  // namespace velotra::platform
