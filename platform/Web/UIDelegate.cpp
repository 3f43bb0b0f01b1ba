/*
 * Default UI delegate behaviour: no new-window web view is made, so nothing loads.
 */
#include <velotra/platform/Web/UIDelegate.h>

namespace velotra::platform {

std::shared_ptr<WebView> UIDelegate::createWebView(WebView&, const std::shared_ptr<WebViewConfiguration>&,
                                                   const NavigationAction&, const WindowFeatures&) {
    return nullptr;
}

}  // namespace velotra::platform
