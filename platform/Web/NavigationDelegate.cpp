/*
 * Gives every delegate method a default: both policy questions are allowed, an authentication
 * challenge gets the platform's default handling, and notifications do nothing. Handlers are
 * called at once, so a delegate that overrides nothing never leaves a navigation waiting.
 */
#include <velotra/platform/Web/NavigationDelegate.h>

namespace velotra::platform {

void NavigationDelegate::decidePolicyForNavigationAction(WebView&, const NavigationAction&,
                                                         std::function<void(NavigationActionPolicy)> decisionHandler) {
    // An empty handler is skipped rather than called.
    if (decisionHandler) decisionHandler(NavigationActionPolicy::Allow);
}

void NavigationDelegate::decidePolicyForNavigationResponse(
    WebView&, const NavigationResponse&, std::function<void(NavigationResponsePolicy)> decisionHandler) {
    if (decisionHandler) decisionHandler(NavigationResponsePolicy::Allow);
}

void NavigationDelegate::didStartProvisionalNavigation(WebView&, const Navigation&) {}
void NavigationDelegate::didReceiveServerRedirectForProvisionalNavigation(WebView&, const Navigation&) {}
void NavigationDelegate::didCommitNavigation(WebView&, const Navigation&) {}
void NavigationDelegate::didFinishNavigation(WebView&, const Navigation&) {}
void NavigationDelegate::didFailNavigation(WebView&, const Navigation&, const Error&) {}
void NavigationDelegate::didFailProvisionalNavigation(WebView&, const Navigation&, const Error&) {}

void NavigationDelegate::didReceiveAuthenticationChallenge(
    WebView&, const AuthenticationChallenge&, std::function<void(AuthChallengeDisposition)> completionHandler) {
    // Performs default handling here, not cancellation, leaving the challenge to the platform.
    if (completionHandler) completionHandler(AuthChallengeDisposition::PerformDefaultHandling);
}

}  // namespace velotra::platform
