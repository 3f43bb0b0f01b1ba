#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/View.h>
#include <velotra/platform/Web/Navigation.h>
#include <velotra/platform/Web/NavigationDelegate.h>
#include <velotra/platform/Web/UIDelegate.h>
#include <velotra/platform/Web/WebEngine.h>
#include <velotra/platform/UI/ScrollView.h>
#include <velotra/platform/Web/WebViewConfiguration.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {

/// A headless web view: it loads documents through its engine and keeps what
/// the kit's screens read (the committed URL, title, loading state and
/// progress, a scroll view whose content height follows the document's
/// length), but runs no page scripts and draws nothing. Made and used on the
/// main thread, as a shared object made by create().
///
/// Navigation rules, the same for every engine: every main-frame load, link,
/// script navigation and server redirect hop asks the navigation delegate's
/// action policy. A cancelled policy ends the navigation with nothing further.
/// After allow: did start provisional, the response policy, commit (the URL
/// changes), finish. Connection, DNS and TLS failures and a cancelled response
/// are provisional failures and the current page stays; HTTP error statuses
/// still finish. A sub-frame navigation asks the policy with a target frame
/// that is not main and never finishes or fails on the delegate. A new-window
/// navigation the policy allowed asks the UI delegate for a web view, which
/// then loads the request. A new main-frame navigation replaces one in flight,
/// which fails with url_error::kCancelled.
class VELOTRAPLATFORM_EXPORT WebView : public View {
public:
    /// Content height of one line of a document, in points.
    static constexpr double kLineHeight = 20.0;

    /// initWithFrame:configuration: — a null configuration is a default one.
    /// The scroll view becomes the web view's subview.
    static std::shared_ptr<WebView> create(Rect frame = {},
                                           std::shared_ptr<WebViewConfiguration> configuration = nullptr);
    /// Prefer create(): a web view made directly has its scroll view outside the tree.
    explicit WebView(Rect frame = {}, std::shared_ptr<WebViewConfiguration> configuration = nullptr);
    ~WebView() override;

    const std::shared_ptr<WebViewConfiguration>& configuration() const { return configuration_; }

    /// The engine (WebEngine::makeDefault() on first use).
    std::shared_ptr<WebEngine> engine();
    /// Installs an engine; do it before the first load.
    void setEngine(std::shared_ptr<WebEngine> engine);

    /// loadRequest: — without a URL nothing happens and the answer is null;
    /// otherwise the navigation (which the action policy may still cancel).
    std::shared_ptr<Navigation> load(const URLRequest& request);

    /// The URL of the committed page; nil before the first commit.
    const std::optional<URL>& url() const { return url_; }
    /// The committed page's title; nil until a page with one finished.
    const std::optional<std::string>& title() const { return title_; }
    bool isLoading() const { return loading_; }
    /// 0 to 1: 0.1 when a navigation starts, 0.5 at commit, 1 when it finished.
    double estimatedProgress() const { return progress_; }

    /// allowsBackForwardNavigationGestures (a recorded flag).
    bool allowsBackForwardNavigationGestures() const { return backForwardGestures_; }
    void setAllowsBackForwardNavigationGestures(bool allows) { backForwardGestures_ = allows; }

    /// The scroll view (a subview that fills the web view). Its content size is
    /// the document's width by its lines times kLineHeight.
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }

    /// evaluateJavaScript:completionHandler: — recorded (the latest
    /// kKeptScripts) and handed to the engine; `completion`, when given, hears
    /// the result on a later run-loop turn.
    void evaluateJavaScript(const std::string& script,
                            std::function<void(const std::optional<nlohmann::json>& result,
                                               const std::optional<Error>& error)> completion = {});
    /// How many of the latest scripts evaluatedScripts keeps.
    static constexpr std::size_t kKeptScripts = 64;
    /// The latest scripts handed to evaluateJavaScript (at most kKeptScripts),
    /// oldest first.
    const std::vector<std::string>& evaluatedScripts() const { return evaluatedScripts_; }

    /// Delegates, held weakly.
    std::shared_ptr<NavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    void setNavigationDelegate(const std::shared_ptr<NavigationDelegate>& delegate) { navigationDelegate_ = delegate; }
    std::shared_ptr<UIDelegate> uiDelegate() const { return uiDelegate_.lock(); }
    void setUIDelegate(const std::shared_ptr<UIDelegate>& delegate) { uiDelegate_ = delegate; }

    void setFrame(Rect frame) override;
    std::string className() const override { return "WebView"; }
    /// Always: a page is opaque (white) until it says otherwise.
    bool contentPaintsWholeArea() const override { return true; }

protected:
    std::string describeContent() const override;

private:
    friend class WebEngine;
    std::shared_ptr<WebView> self();
    void decideAction(const NavigationAction& action, const std::shared_ptr<Navigation>& navigation);
    void startNavigation(const std::shared_ptr<Navigation>& navigation);
    void endNavigation();
    void redirect(const std::shared_ptr<Navigation>& navigation, const URLRequest& request,
                  std::function<void(bool)> proceed);
    void receiveResponse(const std::shared_ptr<Navigation>& navigation, const URLResponse& response,
                         std::function<void(bool)> proceed);
    void finish(const std::shared_ptr<Navigation>& navigation, const LoadedDocument& document);
    void fail(const std::shared_ptr<Navigation>& navigation, const Error& error);
    void setProgress(const std::shared_ptr<Navigation>& navigation, double progress);
    void challenge(const AuthenticationChallenge& challenge, std::function<void(AuthChallengeDisposition)> completion);
    void postScriptMessage(const std::string& name, const nlohmann::json& body, const FrameInfo& frame);
    void updateContentSize();

    std::shared_ptr<WebViewConfiguration> configuration_;
    std::shared_ptr<WebEngine> engine_;
    std::shared_ptr<ScrollView> scrollView_;
    std::weak_ptr<NavigationDelegate> navigationDelegate_;
    std::weak_ptr<UIDelegate> uiDelegate_;
    std::optional<URL> url_;
    std::optional<std::string> title_;
    bool loading_ = false;
    double progress_ = 0;
    bool backForwardGestures_ = false;
    std::vector<std::string> evaluatedScripts_;
    std::size_t lineCount_ = 0;
    /// The main-frame navigation in flight and whether it has committed.
    std::shared_ptr<Navigation> current_;
    bool committed_ = false;
    std::uint64_t nextNavigationId_ = 1;
};

}  // namespace velotra::platform
