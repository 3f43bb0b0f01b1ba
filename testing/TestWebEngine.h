#pragma once

#include <velotra/platform/Web/WebEngine.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::testing {

/// A scriptable web engine for tests (and any program that wants pages it
/// drives by hand): nothing is fetched; the test drives each
/// step (click a link, redirect, commit, finish, fail, scroll, post a script
/// message) and reads back the policy decisions, loaded requests and
/// evaluated scripts. The steps follow the web view's navigation rules, so a
/// kit screen sees what it would see with the HTTP engine. Scripts are
/// recorded and not run; their completion hears a null result.
///
/// Install it for every new web view with
/// `testing::WebEngineTestAccess::setDefaultFactory([] { return std::make_shared<TestWebEngine>(); })`
/// and reach a web view's engine with TestWebEngine::of(webView).
class TestWebEngine : public platform::WebEngine {
public:
    /// Where a clicked link goes.
    enum class Target { MainFrame, SubFrame, NewWindow };

    struct Decision {
        platform::NavigationAction action;
        platform::NavigationActionPolicy policy;
    };

    /// The web view's engine when it is a TestWebEngine, else null.
    static std::shared_ptr<TestWebEngine> of(const std::shared_ptr<platform::WebView>& webView);

    // MARK: Steps

    /// A link in the page's main frame: the action policy is asked (link
    /// activated; the source is the main frame with the origin of the page
    /// shown). Answers false for text that is not a URL.
    bool clickLink(const std::string& url, Target target = Target::MainFrame);
    /// A script navigation (type other) of the main frame, from the main frame.
    bool navigateByScript(const std::string& url);
    /// A navigation started by `source` (a sub-frame setting
    /// "top.location", say): the action policy is asked.
    bool navigateFrom(const platform::FrameInfo& source, const std::string& url,
                      platform::NavigationType type = platform::NavigationType::Other,
                      Target target = Target::MainFrame);
    /// A server redirect of the provisional navigation: the policy is asked for the hop.
    bool redirect(const std::string& url);
    /// The reply of the provisional navigation: the response policy, then
    /// commit. The response's URL defaults to the navigation's.
    bool commit(platform::URLResponse response = {});
    /// The navigation in flight finishes (committing first with a 200
    /// text/html reply when it has not committed).
    bool finish(std::optional<std::string> title = std::nullopt, std::size_t lineCount = 0);
    /// The navigation in flight fails: provisionally before commit, else
    /// committed. Default error: cannot connect to host.
    bool fail(std::optional<platform::Error> error = std::nullopt);
    /// The user scrolls the page to `y`.
    void scroll(double y);
    /// The page posts a script message from a frame and origin.
    void postMessage(const std::string& name, const nlohmann::json& body, bool isMainFrame,
                     const platform::SecurityOrigin& origin);
    /// A server challenge; answers the delegate's disposition (once it answered).
    std::optional<platform::AuthChallengeDisposition> challenge(const platform::AuthenticationChallenge& challenge);

    // MARK: What happened

    const std::vector<Decision>& decisions() const { return decisions_; }
    /// Main-frame requests the engine was asked to load (after the policy),
    /// redirect hops it was allowed to follow included.
    const std::vector<platform::URLRequest>& loadedRequests() const { return loadedRequests_; }
    const std::vector<platform::URLRequest>& subframeRequests() const { return subframeRequests_; }
    const std::vector<std::string>& evaluatedScripts() const { return evaluatedScripts_; }
    /// The main-frame navigation in flight, if any.
    std::shared_ptr<platform::Navigation> currentNavigation() const { return current_; }

    // MARK: WebEngine

    void startLoad(const std::shared_ptr<platform::Navigation>& navigation) override;
    void stopLoad(const std::shared_ptr<platform::Navigation>& navigation) override;
    void loadSubframe(const platform::URLRequest& request) override;
    platform::ScriptResult evaluateJavaScript(const std::string& script) override;
    void didDecidePolicy(const platform::NavigationAction& action, platform::NavigationActionPolicy policy) override;

private:
    bool navigateTo(const std::string& url, platform::NavigationType type, Target target,
                    const platform::FrameInfo& source);
    /// The main frame, with the origin of the page shown.
    platform::FrameInfo mainFrame() const;

    std::vector<Decision> decisions_;
    std::vector<platform::URLRequest> loadedRequests_;
    std::vector<platform::URLRequest> subframeRequests_;
    std::vector<std::string> evaluatedScripts_;
    std::shared_ptr<platform::Navigation> current_;
    bool committed_ = false;
};

}  // namespace velotra::testing
