#pragma once

#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/Web/NavigationDelegate.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

namespace platform {
class Button;
class LayoutConstraint;
class View;
class WebView;
}  // namespace platform

/// The in-app customer-support page: a web view over the screen and a close
/// button (visible when the page opens). The page steers the screen with
/// "kestrad://" navigations: "close", "showCloseButton", "hideCloseButton"
/// and "showToast?message=..." (an alert with one confirm button; a toast
/// asked for while one shows waits for it, in order). A close while an alert
/// is up waits for its button, and closes without the toasts still waiting.
/// A page that fails to load shows the close button again, so a page that
/// hid it never leaves the user without a way out.
///
/// Commands are taken only from navigations of the main frame that the main
/// frame itself started, with the origin (scheme, host, port) of the address
/// the screen opened; other pages, and sub-frames (also when they target the
/// main frame), cannot close the screen or raise alerts.
/// Command navigations are always cancelled. Main thread only.
class VLTInquiryViewController : public platform::ViewController,
                                                public platform::NavigationDelegate {
public:
    /// The storyboard and scene this screen stands for.
    static constexpr const char* kStoryboardName = "VLTInquiry";
    static constexpr const char* kSceneIdentifier = "VLTInquiryViewController";
    /// The scheme of the page's commands.
    static constexpr const char* kCommandScheme = "kestrad";
    /// The load time-out of the page, in seconds.
    static constexpr double kTimeout = 10;

    /// The scene: a new screen with its container and close button.
    static std::shared_ptr<VLTInquiryViewController> instantiate();

    VLTInquiryViewController();

    /// The page address; set before the view loads.
    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }

    const std::shared_ptr<platform::View>& webViewContainer() const { return webViewContainer_; }
    const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
    /// Made when the view loads.
    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    /// Set when the page asked to close while the alert was up; stays set.
    bool shouldDismiss() const { return shouldDismiss_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    /// `dismiss:`: the close action (button or page): the presenter dismisses
    /// this screen, animated.
    void dismissAction();

    /// `valueForKey:fromQueryItems:`: the value of the first item named `key`.
    static std::optional<std::string> valueForKey(const std::string& key,
                                                  const std::vector<platform::URLQueryItem>& items);

    // Navigation delegate.
    void decidePolicyForNavigationAction(platform::WebView& webView, const platform::NavigationAction& action,
                                         std::function<void(platform::NavigationActionPolicy)> decisionHandler) override;
    /// A failed page (committed or not) shows the close button.
    void didFailNavigation(platform::WebView& webView, const platform::Navigation& navigation,
                           const platform::Error& error) override;
    void didFailProvisionalNavigation(platform::WebView& webView, const platform::Navigation& navigation,
                                      const platform::Error& error) override;
    void didReceiveAuthenticationChallenge(
        platform::WebView& webView, const platform::AuthenticationChallenge& challenge,
        std::function<void(platform::AuthChallengeDisposition)> completionHandler) override;

private:
    bool acceptsCommandsFrom(const platform::NavigationAction& action) const;
    void runCommand(const platform::URL& command);
    void showToast(std::optional<std::string> message);
    void presentToast(std::optional<std::string> message);
    void toastConfirmed();
    void pageFailed(const platform::Error& error);

    std::optional<std::string> url_;
    std::shared_ptr<platform::View> webViewContainer_;
    std::shared_ptr<platform::Button> closeButton_;
    std::shared_ptr<platform::LayoutConstraint> closeButtonTop_;
    std::shared_ptr<platform::WebView> webView_;
    bool shouldDismiss_ = false;
    bool toastShown_ = false;  // from its presentation until its button's handler ran
    std::deque<std::optional<std::string>> waitingToasts_;
};

}  // namespace velotra
