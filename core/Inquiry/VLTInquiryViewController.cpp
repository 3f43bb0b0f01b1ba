/*
 * Shows the inquiry page in a web view with a close button, and takes commands from the page
 * through navigations to a custom scheme. loadView builds the container and the close button.
 * viewDidLoad adds the web view, makes this controller its navigation delegate and loads url_
 * without the local cache. Every command navigation is cancelled. It is run only when both the
 * source and target frames are main frames and the source's origin matches url_'s origin. Commands
 * close the screen, show or hide the button, or raise toasts. Toasts show one at a time through
 * toastShown_ and waitingToasts_, and a close that arrives while something is presented waits in
 * shouldDismiss_ for the toast's confirmation. Load failures other than cancellation show the
 * close button.
 */
#include <velotra/core/Inquiry/VLTInquiryViewController.h>

#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/UI/AlertController.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/Control.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/Web/WebView.h>

#include <algorithm>
#include <cctype>

namespace velotra {

using platform::Color;
using platform::LayoutConstraint;

namespace {

// The close button is 44 points square and sits 8 points in from the trailing edge and below the
// status bar.
constexpr double kCloseButtonSize = 44;
constexpr double kCloseButtonMargin = 8;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Compared field by field through the defaulted ==, so the scheme, host and port must all match.
struct Origin {
    std::string scheme;
    std::string host;
    int port = 0;
    friend bool operator==(const Origin&, const Origin&) = default;
};

// Scheme, host and port of an http(s) origin (the default port filled in for
// none or 0), else nil.
std::optional<Origin> originOf(const std::string& schemeText, const std::string& host, int port) {
    // Lowercased, so "HTTPS" and "https" give the same origin.
    std::string scheme = lower(schemeText);
    if (scheme != "http" && scheme != "https") return std::nullopt;
    // A URL without a host gives no origin, so acceptsCommandsFrom refuses it.
    if (host.empty()) return std::nullopt;
    if (port == 0) port = scheme == "https" ? 443 : 80;
    return Origin{scheme, lower(host), port};
}

std::optional<Origin> originOf(const platform::URL& url) {
    // A missing host becomes "", which gives nil. A missing port becomes 0, which becomes the
    // default port.
    return originOf(url.scheme(), url.host().value_or(""), url.port().value_or(0));
}

std::optional<Origin> originOf(const platform::SecurityOrigin& origin) {
    return originOf(origin.scheme, origin.host, origin.port);
}

}  // namespace

std::shared_ptr<VLTInquiryViewController> VLTInquiryViewController::instantiate() {
    return std::make_shared<VLTInquiryViewController>();
}

VLTInquiryViewController::VLTInquiryViewController() = default;

// The scene: a white root, the web view's container filling it, and the close
// button at the top right below the status bar, wired to dismissAction.
void VLTInquiryViewController::loadView() {
    // The base class makes the root view that the lines below fill.
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Color{1, 1, 1, 1});

    // The web view goes into this container in viewDidLoad, beneath the close button, which is a
    // later sibling on the root.
    webViewContainer_ = std::make_shared<platform::View>();
    webViewContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(webViewContainer_);
    LayoutConstraint::pinEdges(webViewContainer_, root);

    closeButton_ = std::make_shared<platform::Button>();
    closeButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    closeButton_->setTitle("\xC3\x97", platform::ControlState::Normal);  // multiplication sign
    closeButton_->setTitleColor(Color{0, 0, 0, 0.86}, platform::ControlState::Normal);
    closeButton_->setAccessibilityIdentifier("inquiry_close_button");
    root->addSubview(closeButton_);
    LayoutConstraint::activate({
        closeButton_->widthAnchor().constraintEqualToConstant(kCloseButtonSize),
        closeButton_->heightAnchor().constraintEqualToConstant(kCloseButtonSize),
        closeButton_->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -kCloseButtonMargin),
    });
    // Below the status bar: the constant follows its height on every layout pass.
    closeButtonTop_ = closeButton_->topAnchor().constraintEqualTo(root->topAnchor(), kCloseButtonMargin);
    // Starts at the margin alone; viewWillLayoutSubviews adds the status bar height.
    closeButtonTop_->setActive(true);
    // A weak reference, because the controller owns the button and the button owns this closure.
    // shared_from_this needs the controller held by a shared_ptr, as instantiate makes it.
    std::weak_ptr<VLTInquiryViewController> weak =
        std::static_pointer_cast<VLTInquiryViewController>(shared_from_this());
    closeButton_->addAction("dismiss:", [weak](platform::Control&) {
        if (auto self = weak.lock()) self->dismissAction();
    }, platform::ControlEvent::TouchUpInside);
}

void VLTInquiryViewController::viewDidLoad() {
    // Sized from the container's bounds at this moment; the constraints below then keep it filling
    // the container.
    webView_ = platform::WebView::create(webViewContainer_->bounds());
    webView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    webView_->setNavigationDelegate(std::static_pointer_cast<platform::NavigationDelegate>(
        std::static_pointer_cast<VLTInquiryViewController>(shared_from_this())));
    webView_->setAllowsBackForwardNavigationGestures(true);
    // Index 0 places the web view beneath anything else added to the container.
    webViewContainer_->insertSubview(webView_, 0);
    LayoutConstraint::pinEdges(webView_, webViewContainer_);
    // Without an address, the web view stays blank.
    if (url_) {
        auto address = platform::URL::parse(*url_);
        if (!address) {
            // Only a fixed message is logged, because the address carries the user's identifiers.
            VLTLog("Inquiry page: the page address is not a URL");
            return;
        }
        webView_->load(platform::URLRequest(address, platform::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, kTimeout));
    }
}

void VLTInquiryViewController::viewWillLayoutSubviews() {
    // Null until loadView has made the constraint.
    if (closeButtonTop_)
        closeButtonTop_->setConstant(platform::Application::shared()->statusBarHeight() + kCloseButtonMargin);
}

void VLTInquiryViewController::dismissAction() {
    // Does nothing when the screen is not presented.
    if (auto presenter = presentingViewController())
        presenter->dismiss(true);
}

std::optional<std::string> VLTInquiryViewController::valueForKey(const std::string& key,
                                                                 const std::vector<platform::URLQueryItem>& items) {
    // The first item with the name wins. An item present without a value answers nil, the same as
    // a missing item.
    for (const auto& item : items)
        if (item.name == key) return item.value;
    return std::nullopt;
}

// Who asked is the frame that started the navigation: a sub-frame on the
// inquiry page (an embedded foreign page) may target the main frame, and the
// committed page's origin would vouch for it.
bool VLTInquiryViewController::acceptsCommandsFrom(const platform::NavigationAction& action) const {
    // Commands must both come from and aim at the main frame.
    if (!action.targetFrame || !action.targetFrame->isMainFrame) return false;
    if (!action.sourceFrame || !action.sourceFrame->isMainFrame) return false;
    if (!url_) return false;
    auto page = platform::URL::parse(*url_);
    if (!page) return false;
    auto expected = originOf(*page);
    auto source = originOf(action.sourceFrame->securityOrigin);
    return expected && source && *expected == *source;
}

void VLTInquiryViewController::decidePolicyForNavigationAction(
    platform::WebView& /*webView*/, const platform::NavigationAction& action,
    std::function<void(platform::NavigationActionPolicy)> decisionHandler) {
    const auto& target = action.request.url;
    // Ordinary navigations, whatever their scheme, load as usual; only the command scheme,
    // compared in lower case, is held back.
    if (!target || lower(target->scheme()) != kCommandScheme) {
        decisionHandler(platform::NavigationActionPolicy::Allow);
        return;
    }
    // A command is never loaded; it is run only when the inquiry page sent it.
    bool accepted = acceptsCommandsFrom(action);
    // The decision is made once, before the command runs, and is Cancel whether or not the command
    // is accepted.
    decisionHandler(platform::NavigationActionPolicy::Cancel);
    if (accepted)
        runCommand(*target);
    else
        VLTLog("Inquiry page: a command from another page or frame was ignored");
}

void VLTInquiryViewController::runCommand(const platform::URL& command) {
    // The command's name is the URL's host, and its arguments are the query items. Unknown names
    // are ignored.
    std::string name = command.host().value_or("");
    if (name == "close") {
        // While another screen, such as a toast, is presented, the close is deferred to
        // toastConfirmed through shouldDismiss_.
        if (presentedViewController())
            shouldDismiss_ = true;
        else
            dismissAction();
    } else if (name == "showCloseButton") {
        closeButton_->setHidden(false);
    } else if (name == "hideCloseButton") {
        closeButton_->setHidden(true);
    } else if (name == "showToast") {
        // A missing "message" gives an alert without a message.
        showToast(valueForKey("message", command.queryItems().value_or(std::vector<platform::URLQueryItem>{})));
    }
}

void VLTInquiryViewController::showToast(std::optional<std::string> message) {
    // One alert at a time: a second in the same turn would be refused and lost.
    if (toastShown_) {
        // Queued in arrival order; toastConfirmed shows them one by one.
        waitingToasts_.push_back(std::move(message));
        return;
    }
    presentToast(std::move(message));
}

void VLTInquiryViewController::presentToast(std::optional<std::string> message) {
    // No title; the page's message becomes the alert's message.
    auto alert = std::make_shared<platform::AlertController>(std::nullopt, std::move(message));
    std::weak_ptr<VLTInquiryViewController> weak =
        std::static_pointer_cast<VLTInquiryViewController>(shared_from_this());
    alert->addAction({MivoResource::localizedString("mv_inquiry_confirm"), platform::AlertController::Action::Style::Default,
                      [weak] {
                          if (auto self = weak.lock()) self->toastConfirmed();
                      }});
    // Set before presenting, so a command arriving in the same turn queues its toast instead of
    // presenting a second alert.
    toastShown_ = true;
    present(alert, true);
}

// Runs once the alert's dismissal completed: the page's close, else the next toast.
void VLTInquiryViewController::toastConfirmed() {
    // Cleared first, so presentToast below can set it again for the next toast.
    toastShown_ = false;
    if (shouldDismiss_) {
        // Queued toasts are dropped when the page asked to close.
        waitingToasts_.clear();
        dismissAction();
        return;
    }
    if (waitingToasts_.empty()) return;
    auto next = std::move(waitingToasts_.front());
    waitingToasts_.pop_front();
    presentToast(std::move(next));
}

void VLTInquiryViewController::didFailNavigation(platform::WebView&, const platform::Navigation&,
                                                 const platform::Error& error) {
    pageFailed(error);
}

void VLTInquiryViewController::didFailProvisionalNavigation(platform::WebView&, const platform::Navigation&,
                                                            const platform::Error& error) {
    pageFailed(error);
}

void VLTInquiryViewController::pageFailed(const platform::Error& error) {
    // A load that gave way to another (a command, a new link) is no failure.
    if (error.domain == platform::url_error::kDomain && error.code == platform::url_error::kCancelled) return;
    VLTLog("Inquiry page: the page failed to load (" + error.description() + "); the close button shows");
    // Null when loadView has not run; otherwise the button shows so the user can leave a page that
    // failed.
    if (closeButton_) closeButton_->setHidden(false);
}

void VLTInquiryViewController::didReceiveAuthenticationChallenge(
    platform::WebView&, const platform::AuthenticationChallenge&,
    std::function<void(platform::AuthChallengeDisposition)> completionHandler) {
    // A nil handler is tolerated; otherwise the challenge gets the system's default handling.
    if (completionHandler) completionHandler(platform::AuthChallengeDisposition::PerformDefaultHandling);
}

}  // namespace velotra
