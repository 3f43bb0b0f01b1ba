#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Web/Navigation.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velotra::testing {
class WebEngineTestAccess;
}

namespace velotra::platform {

class WebView;

/// The outcome of running a script: a result or an error.
struct VELOTRAPLATFORM_EXPORT ScriptResult {
    std::optional<nlohmann::json> value;
    std::optional<Error> error;
};

/// What a document looked like once it finished loading.
struct VELOTRAPLATFORM_EXPORT LoadedDocument {
    std::optional<std::string> title;
    /// Lines of the document; the content height is lines times WebView::kLineHeight.
    std::size_t lineCount = 0;
};

/// The engine behind a web view: it fetches what the web view's navigation
/// rules let through and reports back through the protected calls below. The
/// rules themselves (policies, commit, finish, failures) live in the web view,
/// so they are the same for every engine. Main thread only.
///
/// The Linux default is HTTPWebEngine; tests install a scriptable engine of
/// their own. No engine runs page scripts.
class VELOTRAPLATFORM_EXPORT WebEngine : public std::enable_shared_from_this<WebEngine> {
public:
    using Factory = std::function<std::shared_ptr<WebEngine>()>;

    virtual ~WebEngine();

    /// Makes the engine of a new web view: the installed factory's (tests
    /// install one through testing::WebEngineTestAccess), else the Linux
    /// default. A host gives a web view its own engine with WebView::setEngine.
    static std::shared_ptr<WebEngine> makeDefault();

    /// The web view this engine serves (null once it is gone).
    std::shared_ptr<WebView> webView() const { return webView_.lock(); }

    /// A main-frame navigation the action policy allowed has started: fetch its
    /// request and report through redirect(), receiveResponse(), finish() or fail().
    virtual void startLoad(const std::shared_ptr<Navigation>& navigation) = 0;
    /// The navigation ended without the engine (a policy cancelled it, or a
    /// newer one replaced it): drop its work and report nothing more for it.
    virtual void stopLoad(const std::shared_ptr<Navigation>& navigation);
    /// A sub-frame navigation the policy allowed.
    virtual void loadSubframe(const URLRequest& request);
    /// Runs (or refuses to run) a script in the page.
    virtual ScriptResult evaluateJavaScript(const std::string& script) = 0;
    /// Every action policy decision, as it is made (recorded by the test engine).
    virtual void didDecidePolicy(const NavigationAction& action, NavigationActionPolicy policy);

protected:
    /// A navigation the page makes (a link, a script): asks the action policy
    /// and goes on as it decides.
    void navigate(const NavigationAction& action);
    /// A server redirect of `navigation` to `request`: asks the action policy
    /// for the hop; `proceed(true)` when the engine should fetch it, false when
    /// the navigation has ended.
    void redirect(const std::shared_ptr<Navigation>& navigation, const URLRequest& request,
                  std::function<void(bool)> proceed);
    /// The main-frame reply of `navigation`: asks the response policy and
    /// commits; `proceed(true)` once committed, false when the navigation ended.
    void receiveResponse(const std::shared_ptr<Navigation>& navigation, const URLResponse& response,
                         std::function<void(bool)> proceed);
    /// The committed document of `navigation` finished loading.
    void finish(const std::shared_ptr<Navigation>& navigation, const LoadedDocument& document);
    /// `navigation` failed: provisionally before commit, else after.
    void fail(const std::shared_ptr<Navigation>& navigation, const Error& error);
    /// The loading progress of `navigation` (0 to 1).
    void setProgress(const std::shared_ptr<Navigation>& navigation, double progress);
    /// A server challenge: the navigation delegate decides; `completion` hears its answer.
    void challenge(const AuthenticationChallenge& challenge,
                   std::function<void(AuthChallengeDisposition)> completion);
    /// A script message from the page.
    void postScriptMessage(const std::string& name, const nlohmann::json& body, const FrameInfo& frame);

private:
    friend class WebView;
    friend class testing::WebEngineTestAccess;
    /// Installs the factory new web views take their engine from; an empty one
    /// puts the default back. Not exported.
    VELOTRAPLATFORM_NO_EXPORT static void setDefaultFactory(Factory factory);

    std::weak_ptr<WebView> webView_;
};

}  // namespace velotra::platform
