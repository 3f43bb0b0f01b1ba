/*
 * Runs a headless web view's navigation state machine. Loads and page navigations go through
 * decideAction, which asks the navigation delegate's action policy and then starts the navigation,
 * loads a sub-frame or asks the UI delegate for a new window. The engine reports back through
 * redirect, receiveResponse, finish, fail and setProgress. Each of these acts only for current_,
 * the one main-frame navigation in flight, and committed_ tells whether its response was accepted.
 * Delegate answers arrive through handlers wrapped by once, which hold the view weakly and recheck
 * current_ when called, since a delegate may answer late or start another navigation meanwhile.
 */
#include <velotra/platform/Web/WebView.h>

#include <velotra/platform/Foundation/Json.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <string>
#include <utility>

namespace velotra::platform {

namespace {

// Wraps a decision or completion handler so that only its first call counts;
// a further call is logged and ignored.
template <class Decision>
std::function<void(Decision)> once(const char* what, std::function<void(Decision)> handler) {
    // The flag is shared by every copy of the returned handler, so a delegate that copies it and
    // calls two copies with different answers still gets only the first one through.
    auto called = std::make_shared<bool>(false);
    return [called, what, handler = std::move(handler)](Decision decision) {
        if (*called) {
            log::write(std::string("Ignored another call of a web view's ") + what + " handler");
            return;
        }
        *called = true;
        handler(decision);
    };
}

// Builds the error a replaced navigation fails with; the failing URL key is set only when the
// navigation's request had a URL.
Error cancelledError(const std::optional<URL>& url) {
    Error error(url_error::kDomain, url_error::kCancelled, "the navigation was replaced by another");
    if (url) error.userInfo[error_key::kFailingURL] = url->absoluteString();
    return error;
}

}  // namespace

std::shared_ptr<WebView> WebView::create(Rect frame, std::shared_ptr<WebViewConfiguration> configuration) {
    auto view = std::make_shared<WebView>(frame, std::move(configuration));
    // The scroll view is added here, once the view is owned by a shared pointer, rather than in
    // the constructor; a WebView made directly keeps it outside the tree.
    view->addSubview(view->scrollView_);
    return view;
}

WebView::WebView(Rect frame, std::shared_ptr<WebViewConfiguration> configuration)
    : View(frame),
      configuration_(configuration ? std::move(configuration) : std::make_shared<WebViewConfiguration>()),
      scrollView_(std::make_shared<ScrollView>(Rect{{0, 0}, frame.size})) {
    // Gives the scroll view its first content size: the view's width by zero lines, so a height of
    // 0.
    updateContentSize();
}

WebView::~WebView() {
    // The engine drops the navigation in flight; the navigation delegate hears nothing about it.
    if (engine_ && current_) engine_->stopLoad(current_);
}

std::shared_ptr<WebView> WebView::self() {
    // Needs the view to be owned by a shared pointer, as create() makes it; methods take a strong
    // self so the view outlives delegate and engine callbacks that may release it.
    return std::static_pointer_cast<WebView>(shared_from_this());
}

std::shared_ptr<WebEngine> WebView::engine() {
    // The default engine is made lazily and bound through setEngine, so its webView() is set
    // before first use.
    if (!engine_) setEngine(WebEngine::makeDefault());
    return engine_;
}

void WebView::setEngine(std::shared_ptr<WebEngine> engine) {
    // Replacing the engine drops the navigation in flight without a delegate failure and clears
    // the loading state; the committed URL, title and progress stay.
    if (engine_ && current_) engine_->stopLoad(current_);
    current_.reset();
    committed_ = false;
    loading_ = false;
    engine_ = std::move(engine);
    // Binds the engine to this view weakly, so its reports reach the view and stop once the view
    // is gone.
    if (engine_) engine_->webView_ = self();
}

std::shared_ptr<Navigation> WebView::load(const URLRequest& request) {
    // A request without a URL starts nothing and yields null, with no delegate call.
    if (!request.url) return nullptr;
    auto navigation = std::make_shared<Navigation>();
    // Identifiers count up from 1 per web view; the navigation is returned even if the action
    // policy later cancels it.
    navigation->identifier = nextNavigationId_++;
    navigation->request = request;
    decideAction(NavigationAction{request, NavigationType::Other, FrameInfo{}, std::nullopt}, navigation);
    return navigation;
}

void WebView::decideAction(const NavigationAction& action, const std::shared_ptr<Navigation>& given) {
    auto keep = self();
    auto navigation = given;
    // A page navigation comes from navigate without a Navigation; one is made only when it targets
    // the main frame, since sub-frame and new-window loads need none.
    if (!navigation && action.targetFrame && action.targetFrame->isMainFrame) {
        navigation = std::make_shared<Navigation>();
        navigation->identifier = nextNavigationId_++;
        navigation->request = action.request;
    }
    std::weak_ptr<WebView> weak = keep;
    // Holds the view weakly so a delegate keeping the handler does not keep the view alive; an
    // answer that arrives after the view is gone does nothing.
    auto decided = [weak, action, navigation](NavigationActionPolicy policy) {
        auto view = weak.lock();
        if (!view) return;
        // The engine hears every decision, refusals included, before it is acted on.
        view->engine()->didDecidePolicy(action, policy);
        if (policy != NavigationActionPolicy::Allow) return;
        // No target frame means a new window: the UI delegate may return a web view, which loads
        // the request itself; null or this same view loads nothing.
        if (!action.targetFrame) {
            auto delegate = view->uiDelegate();
            if (!delegate) return;
            auto created = delegate->createWebView(*view, view->configuration_, action, WindowFeatures{});
            if (created && created != view) created->load(action.request);
            return;
        }
        if (!action.targetFrame->isMainFrame) {
            view->engine()->loadSubframe(action.request);
            return;
        }
        view->startNavigation(navigation);
    };
    auto handler = once<NavigationActionPolicy>("navigation action decision", std::move(decided));
    if (auto delegate = navigationDelegate()) {
        delegate->decidePolicyForNavigationAction(*this, action, handler);
    } else {
        // Without a navigation delegate the action is allowed at once, within this call.
        handler(NavigationActionPolicy::Allow);
    }
}

void WebView::startNavigation(const std::shared_ptr<Navigation>& navigation) {
    auto keep = self();
    auto engine = this->engine();
    if (current_) {
        // The navigation in flight gives way; its delegate hears it end.
        auto previous = std::exchange(current_, nullptr);
        // Whether the replaced navigation had committed picks its callback: didFailNavigation if
        // so, else didFailProvisionalNavigation, both with url_error::kCancelled.
        const bool wasCommitted = std::exchange(committed_, false);
        loading_ = false;
        engine->stopLoad(previous);
        if (auto delegate = navigationDelegate()) {
            if (wasCommitted) {
                delegate->didFailNavigation(*this, *previous, cancelledError(previous->request.url));
            } else {
                delegate->didFailProvisionalNavigation(*this, *previous, cancelledError(previous->request.url));
            }
        }
    }
    current_ = navigation;
    committed_ = false;
    loading_ = true;
    // Progress goes to 0.1 here, 0.5 at commit and 1.0 at finish; the engine may set values in
    // between through setProgress.
    progress_ = 0.1;
    if (auto delegate = navigationDelegate()) delegate->didStartProvisionalNavigation(*this, *navigation);
    // didStartProvisionalNavigation may have started another navigation or installed another
    // engine, replacing or clearing current_; the engine then never starts this one.
    if (current_ != navigation) return;
    engine->startLoad(navigation);
}

void WebView::endNavigation() {
    // Progress is left as it is: finish sets 1.0 afterwards, and a failure keeps the last value.
    current_.reset();
    committed_ = false;
    loading_ = false;
}

void WebView::redirect(const std::shared_ptr<Navigation>& navigation, const URLRequest& request,
                       std::function<void(bool)> proceed) {
    auto keep = self();
    // Only the current, uncommitted navigation can be redirected; any other is told not to proceed
    // at once, without asking the delegate.
    if (!navigation || navigation != current_ || committed_) {
        if (proceed) proceed(false);
        return;
    }
    const NavigationAction action{request, NavigationType::Other, FrameInfo{}, std::nullopt};  // a server chose it
    std::weak_ptr<WebView> weak = keep;
    auto decided = [weak, action, navigation, proceed](NavigationActionPolicy policy) {
        auto view = weak.lock();
        // Whether the navigation is still current is judged before the engine hears the decision;
        // a stale navigation, or one whose view is gone, only gets proceed(false).
        const bool current = view && view->current_ == navigation && !view->committed_;
        if (view) view->engine()->didDecidePolicy(action, policy);
        if (!current) {
            if (proceed) proceed(false);
            return;
        }
        if (policy != NavigationActionPolicy::Allow) {
            // Cancelled: the navigation ends here, with nothing further.
            view->engine()->stopLoad(navigation);
            // A refused hop ends the navigation through endNavigation, not fail(), so the delegate
            // gets no failure callback.
            view->endNavigation();
            if (proceed) proceed(false);
            return;
        }
        // The navigation's request becomes the hop, so a later cancellation error reports the
        // redirected URL.
        navigation->request = action.request;
        if (auto delegate = view->navigationDelegate())
            delegate->didReceiveServerRedirectForProvisionalNavigation(*view, *navigation);
        // The delegate's redirect callback may have replaced the navigation; the engine fetches
        // the hop only if it is still current.
        if (proceed) proceed(view->current_ == navigation);
    };
    auto handler = once<NavigationActionPolicy>("navigation action decision", std::move(decided));
    if (auto delegate = navigationDelegate()) {
        delegate->decidePolicyForNavigationAction(*this, action, handler);
    } else {
        handler(NavigationActionPolicy::Allow);
    }
}

void WebView::receiveResponse(const std::shared_ptr<Navigation>& navigation, const URLResponse& response,
                              std::function<void(bool)> proceed) {
    auto keep = self();
    // A response counts once per navigation: after commit, or for a navigation that is not
    // current, the engine is told to stop.
    if (!navigation || navigation != current_ || committed_) {
        if (proceed) proceed(false);
        return;
    }
    std::weak_ptr<WebView> weak = keep;
    auto decided = [weak, navigation, response, proceed](NavigationResponsePolicy policy) {
        auto view = weak.lock();
        if (!view || view->current_ != navigation || view->committed_) {
            if (proceed) proceed(false);
            return;
        }
        // A refused response stops the engine and fails the navigation provisionally, because
        // committed_ is still false; url_ and the previous title stay.
        if (policy != NavigationResponsePolicy::Allow) {
            view->engine()->stopLoad(navigation);
            Error error(web_error::kDomain, web_error::kFrameLoadInterruptedByPolicyChange,
                        "the response policy cancelled the load");
            view->fail(navigation, error);
            if (proceed) proceed(false);
            return;
        }
        // The URL comes from the response, else from the request after any redirects. The title is
        // cleared and the line count set to 0, so the content height drops to 0 and the scroll
        // view returns to the origin until finish supplies the document.
        view->committed_ = true;
        view->url_ = response.url ? response.url : navigation->request.url;
        view->title_.reset();
        view->lineCount_ = 0;
        view->updateContentSize();
        view->scrollView_->setContentOffset(Point{});
        view->progress_ = 0.5;
        if (auto delegate = view->navigationDelegate()) delegate->didCommitNavigation(*view, *navigation);
        // Proceeds only if didCommitNavigation did not replace the navigation.
        if (proceed) proceed(view->current_ == navigation);
    };
    auto handler = once<NavigationResponsePolicy>("navigation response decision", std::move(decided));
    if (auto delegate = navigationDelegate()) {
        delegate->decidePolicyForNavigationResponse(*this, NavigationResponse{response, true}, handler);
    } else {
        handler(NavigationResponsePolicy::Allow);
    }
}

void WebView::finish(const std::shared_ptr<Navigation>& navigation, const LoadedDocument& document) {
    auto keep = self();
    // Only a committed current navigation finishes; a finish before commit or for a replaced
    // navigation is ignored.
    if (!navigation || navigation != current_ || !committed_) return;
    title_ = document.title;
    lineCount_ = document.lineCount;
    // For example, 30 lines give a content height of 30 × 20 = 600 points.
    updateContentSize();
    // Loading ends before the delegate is told, so isLoading() is false and estimatedProgress() is
    // 1 inside didFinishNavigation.
    endNavigation();
    progress_ = 1.0;
    if (auto delegate = navigationDelegate()) delegate->didFinishNavigation(*this, *navigation);
}

void WebView::fail(const std::shared_ptr<Navigation>& navigation, const Error& error) {
    auto keep = self();
    // Unlike finish, a failure counts both before and after commit.
    if (!navigation || navigation != current_) return;
    // Read before endNavigation clears it; it picks between the committed and the provisional
    // failure callback.
    const bool wasCommitted = committed_;
    endNavigation();
    if (auto delegate = navigationDelegate()) {
        if (wasCommitted) {
            delegate->didFailNavigation(*this, *navigation, error);
        } else {
            delegate->didFailProvisionalNavigation(*this, *navigation, error);
        }
    }
}

void WebView::setProgress(const std::shared_ptr<Navigation>& navigation, double progress) {
    // Ignores stale navigations and values outside 0 to 1; a NaN fails both comparisons and is
    // ignored too.
    if (navigation && navigation == current_ && progress >= 0 && progress <= 1) progress_ = progress;
}

void WebView::challenge(const AuthenticationChallenge& challenge,
                        std::function<void(AuthChallengeDisposition)> completion) {
    auto keep = self();
    // A second answer from the delegate is logged and ignored; a null completion is accepted and
    // just never called.
    auto handler = once<AuthChallengeDisposition>(
        "authentication challenge completion", [completion = std::move(completion)](AuthChallengeDisposition d) {
            if (completion) completion(d);
        });
    if (auto delegate = navigationDelegate()) {
        delegate->didReceiveAuthenticationChallenge(*this, challenge, handler);
    } else {
        // Without a navigation delegate the challenge gets default handling.
        handler(AuthChallengeDisposition::PerformDefaultHandling);
    }
}

void WebView::postScriptMessage(const std::string& name, const nlohmann::json& body, const FrameInfo& frame) {
    // Copying a value recurses once per level: a page's deep nesting is
    // measured without recursion first.
    if (nestsDeeperThan(body, ScriptMessage::kMaxDepth)) {
        log::write("Dropped a script message nested deeper than " + std::to_string(ScriptMessage::kMaxDepth) +
                   " levels");
        return;
    }
    auto keep = self();
    // The message carries this view weakly; deliver drops a name without a handler without any log
    // line.
    configuration_->userContentController()->deliver(ScriptMessage{name, body, frame, keep});
}

void WebView::evaluateJavaScript(
    const std::string& script,
    std::function<void(const std::optional<nlohmann::json>&, const std::optional<Error>&)> completion) {
    // Keeps the newest kKeptScripts: with 64 stored, the oldest is erased before the push, so the
    // list never grows past 64.
    if (evaluatedScripts_.size() >= kKeptScripts) evaluatedScripts_.erase(evaluatedScripts_.begin());
    evaluatedScripts_.push_back(script);
    // The engine runs the script within this call; only the completion is deferred.
    ScriptResult result = engine()->evaluateJavaScript(script);
    if (!completion) return;
    // Posting to the main run loop means the completion never runs inside this call, even though
    // the result is already known.
    RunLoop::main().post([completion = std::move(completion), result = std::move(result)] {
        completion(result.value, result.error);
    });
}

void WebView::setFrame(Rect frame) {
    View::setFrame(frame);
    // The scroll view keeps filling the view from its origin, and the content width follows the
    // new bounds.
    scrollView_->setFrame(Rect{{0, 0}, frame.size});
    updateContentSize();
}

void WebView::updateContentSize() {
    // Content height is lines × kLineHeight; for example, 45 lines give 900 points, and 0 lines
    // after a commit give 0.
    scrollView_->setContentSize(Size{bounds().width(), static_cast<double>(lineCount_) * kLineHeight});
}

std::string WebView::describeContent() const {
    // Before any commit this reads "url=nil"; while a navigation is in flight " loading" is
    // appended to the last committed URL.
    std::string out = "url=" + (url_ ? url_->absoluteString() : std::string("nil"));
    if (loading_) out += " loading";
    return out;
}

}  // namespace velotra::platform
