#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Web/Navigation.h>

#include <functional>

namespace velotra::platform {

class WebView;

/// The navigation delegate of a web view (held weakly; held strongly during
/// each of its own callbacks). Every method has a default. Main thread only.
///
/// Order of one main-frame navigation: action policy; did start provisional;
/// for each server redirect the action policy again, then did receive server
/// redirect; response policy; did commit (the web view's URL changes); did
/// finish. A cancelled action policy ends the navigation with nothing further;
/// a failure before commit is a provisional failure (the current page stays),
/// after commit a committed one. HTTP error statuses still finish.
class VELOTRAPLATFORM_EXPORT NavigationDelegate {
public:
    virtual ~NavigationDelegate() = default;

    /// webView:decidePolicyForNavigationAction:decisionHandler: — asked for
    /// every main-frame load, link, script navigation and redirect hop, for
    /// sub-frame navigations (target frame not main) and new windows (no target
    /// frame). `decisionHandler` must be called once, now or later; further
    /// calls are logged and ignored. Default: allow.
    virtual void decidePolicyForNavigationAction(WebView& webView, const NavigationAction& action,
                                                 std::function<void(NavigationActionPolicy)> decisionHandler);

    /// webView:decidePolicyForNavigationResponse:decisionHandler: — asked for
    /// every main-frame reply before it commits. Cancel ends the navigation as
    /// a provisional failure. Default: allow.
    virtual void decidePolicyForNavigationResponse(WebView& webView, const NavigationResponse& response,
                                                   std::function<void(NavigationResponsePolicy)> decisionHandler);

    /// webView:didStartProvisionalNavigation:
    virtual void didStartProvisionalNavigation(WebView& webView, const Navigation& navigation);
    /// webView:didReceiveServerRedirectForProvisionalNavigation:
    virtual void didReceiveServerRedirectForProvisionalNavigation(WebView& webView, const Navigation& navigation);
    /// webView:didCommitNavigation:
    virtual void didCommitNavigation(WebView& webView, const Navigation& navigation);
    /// webView:didFinishNavigation: — main frame only.
    virtual void didFinishNavigation(WebView& webView, const Navigation& navigation);
    /// webView:didFailNavigation:withError: — a committed navigation failed.
    virtual void didFailNavigation(WebView& webView, const Navigation& navigation, const Error& error);
    /// webView:didFailProvisionalNavigation:withError: — failed before commit
    /// (connection, DNS, TLS, a cancelled response); the current page stays.
    virtual void didFailProvisionalNavigation(WebView& webView, const Navigation& navigation, const Error& error);

    /// webView:didReceiveAuthenticationChallenge:completionHandler: — default:
    /// the platform's default handling.
    virtual void didReceiveAuthenticationChallenge(WebView& webView, const AuthenticationChallenge& challenge,
                                                   std::function<void(AuthChallengeDisposition)> completionHandler);
};

}  // namespace velotra::platform
