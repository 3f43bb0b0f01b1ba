/*
 * A web engine whose navigations a test drives by hand. navigateTo builds a NavigationAction and
 * gives it to WebEngine::navigate. startLoad, when called, makes that navigation current_ and
 * records its request. redirect, commit, finish and fail each act on current_ through the base
 * class's steps, and afterwards check that current_ is still the same navigation, because a
 * callback may stop or replace it. committed_ is true only once the response policy let current_
 * commit; startLoad, stopLoad, finish and fail reset it. The overrides record what they are asked
 * and do nothing else.
 */
#include <velotra/testing/TestWebEngine.h>

#include <velotra/platform/Web/WebView.h>

namespace velotra::testing {

using namespace velotra::platform;

std::shared_ptr<TestWebEngine> TestWebEngine::of(const std::shared_ptr<WebView>& webView) {
    // Null for a null view, or for a view whose engine is some other engine type.
    return webView ? std::dynamic_pointer_cast<TestWebEngine>(webView->engine()) : nullptr;
}

FrameInfo TestWebEngine::mainFrame() const {
    FrameInfo frame;
    auto view = webView();
    if (view && view->url()) {
        const URL& shown = *view->url();
        // A URL without a host gives an empty host, and one without a port gives port 0. With no
        // URL shown, the frame keeps its defaults.
        frame.securityOrigin = SecurityOrigin{shown.scheme(), shown.host().value_or(""), shown.port().value_or(0)};
    }
    return frame;
}

bool TestWebEngine::navigateTo(const std::string& url, NavigationType type, Target target, const FrameInfo& source) {
    auto parsed = URL::parse(url);
    if (!parsed) return false;
    NavigationAction action{URLRequest(parsed), type, FrameInfo{}, source};
    // A sub-frame target is a non-main frame with an empty origin. A new-window target has no
    // target frame at all.
    if (target == Target::SubFrame) action.targetFrame = FrameInfo{false, {}};
    if (target == Target::NewWindow) action.targetFrame.reset();
    navigate(action);
    // Answers true even when the policy refuses; only a failed parse returns false.
    return true;
}

bool TestWebEngine::clickLink(const std::string& url, Target target) {
    return navigateTo(url, NavigationType::LinkActivated, target, mainFrame());
}

bool TestWebEngine::navigateByScript(const std::string& url) {
    return navigateTo(url, NavigationType::Other, Target::MainFrame, mainFrame());
}

bool TestWebEngine::navigateFrom(const FrameInfo& source, const std::string& url, NavigationType type, Target target) {
    return navigateTo(url, type, target, source);
}

bool TestWebEngine::redirect(const std::string& url) {
    auto parsed = URL::parse(url);
    // Refused with nothing in flight or once it has committed, since a redirect belongs to the
    // provisional stage.
    if (!parsed || !current_ || committed_) return false;
    auto navigation = current_;
    URLRequest request = navigation->request;
    request.url = parsed;
    bool followed = false;
    WebEngine::redirect(navigation, request, [&](bool proceed) { followed = proceed; });
    // followed stays false unless the decision arrives before WebEngine::redirect returns. The hop
    // is recorded only while the navigation is still current.
    if (followed && current_ == navigation) loadedRequests_.push_back(request);
    return true;
}

bool TestWebEngine::commit(URLResponse response) {
    if (!current_ || committed_) return false;
    auto navigation = current_;
    if (!response.url) response.url = navigation->request.url;
    receiveResponse(navigation, response, [this, navigation](bool proceed) {
        // Commits only if allowed and no other navigation has taken its place. commit itself
        // answers true as long as the step ran.
        if (proceed && current_ == navigation) committed_ = true;
    });
    return true;
}

bool TestWebEngine::finish(std::optional<std::string> title, std::size_t lineCount) {
    if (!current_) return false;
    auto navigation = current_;
    if (!committed_) commit();
    // If the default commit is refused, deferred, or replaces the navigation, finish returns false
    // and leaves the state alone.
    if (current_ != navigation || !committed_) return false;
    current_.reset();
    committed_ = false;
    WebEngine::finish(navigation, LoadedDocument{std::move(title), lineCount});
    return true;
}

bool TestWebEngine::fail(std::optional<Error> error) {
    if (!current_) return false;
    // current_ is cleared before the base call, so callbacks see nothing in flight. fail never
    // commits first.
    auto navigation = std::exchange(current_, nullptr);
    committed_ = false;
    WebEngine::fail(navigation, error ? *error
                                      : Error(url_error::kDomain, url_error::kCannotConnectToHost,
                                              "could not connect to the server"));
    return true;
}

void TestWebEngine::scroll(double y) {
    if (auto view = webView()) {
        Point offset = view->scrollView()->contentOffset();
        // Only the vertical offset changes; x keeps its current value.
        offset.y = y;
        view->scrollView()->setContentOffset(offset);
    }
}

void TestWebEngine::postMessage(const std::string& name, const nlohmann::json& body, bool isMainFrame,
                                const SecurityOrigin& origin) {
    postScriptMessage(name, body, FrameInfo{isMainFrame, origin});
}

std::optional<AuthChallengeDisposition> TestWebEngine::challenge(const AuthenticationChallenge& challenge) {
    std::optional<AuthChallengeDisposition> answer;
    WebEngine::challenge(challenge, [&answer](AuthChallengeDisposition d) { answer = d; });
    // Empty when the delegate has not answered by the time the base call returns.
    return answer;
}

void TestWebEngine::startLoad(const std::shared_ptr<Navigation>& navigation) {
    current_ = navigation;
    committed_ = false;
    loadedRequests_.push_back(navigation->request);
}

void TestWebEngine::stopLoad(const std::shared_ptr<Navigation>& navigation) {
    // Stopping any other navigation leaves current_ and committed_ as they are.
    if (navigation == current_) {
        current_.reset();
        committed_ = false;
    }
}

void TestWebEngine::loadSubframe(const URLRequest& request) {
    subframeRequests_.push_back(request);
}

ScriptResult TestWebEngine::evaluateJavaScript(const std::string& script) {
    evaluatedScripts_.push_back(script);
    // The script is only recorded; the caller gets a default ScriptResult.
    return ScriptResult{};
}

void TestWebEngine::didDecidePolicy(const NavigationAction& action, NavigationActionPolicy policy) {
    decisions_.push_back(Decision{action, policy});
}

}  // namespace velotra::testing
