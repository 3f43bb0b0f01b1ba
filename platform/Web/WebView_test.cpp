/*
 * Drives a web view against a scripted test engine and checks which delegate calls it makes, in
 * what order. One recording object is both the navigation delegate and the UI delegate. It writes
 * a line for each callback and answers policy questions from its cancel lists, or keeps the
 * handlers when decisions are deferred. The fixture installs a test engine factory before each web
 * view is made, so TestWebEngine::of can reach the engine behind the view. The table-driven test
 * calls SetUp again for each case to start fresh. Other tests cover load state, repeated decision
 * calls, weakly held delegates, script messages, script evaluation, scrolling and challenges.
 */
#include <velotra/platform/Web/WebView.h>

#include <velotra/testing/TestAccess.h>
#include <velotra/testing/TestEnvironment.h>
#include <velotra/testing/TestWebEngine.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace velotra::platform;
using velotra::testing::TestWebEngine;
using velotra::testing::LogCapture;

namespace {

// Renders an absent URL as "nil", so the expected event lines and committed URLs can compare a
// missing URL as plain text.
std::string webUrlText(const std::optional<URL>& url) {
    return url ? url->absoluteString() : std::string("nil");
}

// Writes every delegate call as one line; cancels the actions whose URL
// starts with one of `cancelPrefixes` and the responses with `cancelStatus`.
class WebRecordingDelegate : public NavigationDelegate, public UIDelegate {
public:
    // One line per delegate call, in call order, such as "policy main <url>", "start" or "commit
    // <url>"; each case compares the whole vector.
    std::vector<std::string> events;
    // An action whose URL starts with any of these prefixes is cancelled; an empty list allows
    // every action.
    std::vector<std::string> cancelPrefixes;
    // Response status to cancel; the default -1 lets the 200 and 404 responses used here through.
    int cancelStatus = -1;
    // When true, action handlers are stored in `deferred` instead of answered, so a test can call
    // them later, more than once, or after the web view is gone.
    bool deferDecisions = false;
    std::vector<std::function<void(NavigationActionPolicy)>> deferred;
    // Supplies the view that createWebView returns; when unset, createWebView returns null.
    std::function<std::shared_ptr<WebView>()> makeWindow;

    void decidePolicyForNavigationAction(WebView&, const NavigationAction& action,
                                         std::function<void(NavigationActionPolicy)> handler) override {
        const std::string url = webUrlText(action.request.url);
        // No target frame means the action asks for a new window ("new"); otherwise the frame's
        // isMainFrame flag picks "main" or "sub".
        const char* frame = !action.targetFrame ? "new" : action.targetFrame->isMainFrame ? "main" : "sub";
        events.push_back(std::string("policy ") + frame + " " + url);
        // The policy line is written before deferring, so a deferred decision still appears in
        // `events`.
        if (deferDecisions) {
            deferred.push_back(handler);
            return;
        }
        for (const auto& prefix : cancelPrefixes) {
            if (url.rfind(prefix, 0) == 0) return handler(NavigationActionPolicy::Cancel);
        }
        handler(NavigationActionPolicy::Allow);
    }
    void decidePolicyForNavigationResponse(WebView&, const NavigationResponse& response,
                                           std::function<void(NavigationResponsePolicy)> handler) override {
        events.push_back("response " + std::to_string(response.response.statusCode) + " " +
                         response.response.mimeType);
        // Only an exact match with cancelStatus cancels; every other status is allowed.
        handler(response.response.statusCode == cancelStatus ? NavigationResponsePolicy::Cancel
                                                              : NavigationResponsePolicy::Allow);
    }
    void didStartProvisionalNavigation(WebView&, const Navigation&) override { events.push_back("start"); }
    void didReceiveServerRedirectForProvisionalNavigation(WebView&, const Navigation& n) override {
        events.push_back("redirect " + webUrlText(n.request.url));
    }
    void didCommitNavigation(WebView& view, const Navigation&) override {
        // Records the web view's own URL at commit time, which is what the cases compare as the
        // committed URL.
        events.push_back("commit " + webUrlText(view.url()));
    }
    void didFinishNavigation(WebView&, const Navigation&) override { events.push_back("finish"); }
    void didFailNavigation(WebView&, const Navigation&, const Error& e) override {
        events.push_back("fail " + std::to_string(e.code));
    }
    void didFailProvisionalNavigation(WebView&, const Navigation&, const Error& e) override {
        events.push_back("fail provisional " + std::to_string(e.code));
    }
    std::shared_ptr<WebView> createWebView(WebView&, const std::shared_ptr<WebViewConfiguration>&,
                                           const NavigationAction& action, const WindowFeatures&) override {
        // The create line is written even when no window is returned.
        events.push_back("create " + webUrlText(action.request.url));
        return makeWindow ? makeWindow() : nullptr;
    }
};

class WebViewTest : public ::testing::Test {
public:
    // The factory must be installed before WebView::create so that the new view gets a
    // TestWebEngine. Each call replaces the delegate, view and engine, which is what lets the
    // table test reuse the fixture for every case.
    void SetUp() override {
        velotra::testing::WebEngineTestAccess::setDefaultFactory([] { return std::make_shared<TestWebEngine>(); });
        delegate = std::make_shared<WebRecordingDelegate>();
        // The 320 width reappears in the content size check of the load-state test.
        webView = WebView::create(Rect::make(0, 0, 320, 480));
        engine = TestWebEngine::of(webView);
        webView->setNavigationDelegate(delegate);
        webView->setUIDelegate(delegate);
    }

    // Parses and loads the string; an empty string yields a null Navigation, as the load-state
    // test checks.
    std::shared_ptr<Navigation> load(const std::string& url) {
        return webView->load(URLRequest(URL::parse(url)));
    }

    std::shared_ptr<WebRecordingDelegate> delegate;
    std::shared_ptr<WebView> webView;
    std::shared_ptr<TestWebEngine> engine;
};

// Each case lists the exact delegate events in order and the URL the view shows once its steps are
// done.
TEST_F(WebViewTest, EngineSemantics) {
    struct Case {
        const char* name;
        std::function<void(WebViewTest&)> steps;
        std::vector<std::string> events;
        std::string url;  // the committed URL afterwards
        // False removes the UI delegate before the steps run, so a new-window request has nobody
        // to create the window.
        bool withUIDelegate = true;
    };
    const std::string page = "https://ads.example.com/landing";
    const std::vector<Case> cases = {
        {"allow",
         [&](WebViewTest& t) {
             t.load(page);
             // The second argument is a line count: the load-state test shows that content height
             // is that count times kLineHeight.
             t.engine->finish("Landing", 3);
         },
         {"policy main " + page, "start", "response 200 text/html", "commit " + page, "finish"},
         page},
        {"cancel",
         [](WebViewTest& t) {
             t.delegate->cancelPrefixes = {"https://blocked."};
             t.load("https://blocked.example/");
             // A cancelled action never starts, so the engine has nothing to finish and finish
             // returns false.
             EXPECT_FALSE(t.engine->finish());
         },
         {"policy main https://blocked.example/"},
         "nil"},
        {"redirect followed",
         [&](WebViewTest& t) {
             t.load("https://t.example/click");
             // A server redirect asks for a fresh policy decision on the target URL before the
             // redirect event is sent.
             t.engine->redirect(page);
             t.engine->finish();
         },
         {"policy main https://t.example/click", "start", "policy main " + page, "redirect " + page,
          "response 200 text/html", "commit " + page, "finish"},
         page},
        {"app link behind a redirect is caught",
         [](WebViewTest& t) {
             t.delegate->cancelPrefixes = {"myapp:"};
             t.load("https://t.example/click");
             // The redirect target gets its own policy question, so a custom-scheme link is
             // cancelled even though the first URL was allowed; nothing commits and the load
             // stops.
             t.engine->redirect("myapp://open?id=1");
             EXPECT_FALSE(t.engine->finish());
             EXPECT_FALSE(t.webView->isLoading());
         },
         {"policy main https://t.example/click", "start", "policy main myapp://open?id=1"},
         "nil"},
        {"new window with a UI delegate",
         [](WebViewTest& t) {
             // The test makes the window and the delegate returns it; the checks below read the
             // engine of that window to confirm it loaded exactly the clicked request.
             auto window = WebView::create();
             t.delegate->makeWindow = [window] { return window; };
             t.engine->clickLink("https://other.example/", TestWebEngine::Target::NewWindow);
             ASSERT_EQ(TestWebEngine::of(window)->loadedRequests().size(), 1u);
             EXPECT_EQ(webUrlText(TestWebEngine::of(window)->loadedRequests()[0].url), "https://other.example/");
         },
         {"policy new https://other.example/", "create https://other.example/"},
         "nil"},
        {"new window without a UI delegate",
         [](WebViewTest& t) { t.engine->clickLink("https://other.example/", TestWebEngine::Target::NewWindow); },
         {"policy new https://other.example/"},
         "nil",
         false},
        {"cancelled new window",
         [](WebViewTest& t) {
             t.delegate->cancelPrefixes = {"https://other."};
             // Cancelling a new-window action stops it before createWebView is asked.
             t.engine->clickLink("https://other.example/", TestWebEngine::Target::NewWindow);
         },
         {"policy new https://other.example/"},
         "nil"},
        {"sub-frame",
         [&](WebViewTest& t) {
             t.load(page);
             t.engine->finish();
             // Clearing after the first page leaves only the events of the step under test.
             t.delegate->events.clear();
             // A sub-frame link is asked about with "sub" and kept as a sub-frame request; the
             // main page's URL and loading state do not change.
             t.engine->clickLink("https://frame.example/ad", TestWebEngine::Target::SubFrame);
             ASSERT_EQ(t.engine->subframeRequests().size(), 1u);
             EXPECT_FALSE(t.webView->isLoading());
         },
         {"policy sub https://frame.example/ad"},
         page},
        {"provisional failure keeps the page",
         [&](WebViewTest& t) {
             t.load(page);
             t.engine->finish();
             t.delegate->events.clear();
             // A link with no target navigates the main frame. A failure before commit is
             // provisional, so the URL of the page already shown stays.
             t.engine->clickLink("https://down.example/");
             t.engine->fail();
         },
         {"policy main https://down.example/", "start", "fail provisional -1004"},
         page},
        {"committed failure",
         [&](WebViewTest& t) {
             t.load(page);
             t.engine->commit();
             // A failure after commit is reported as a plain failure, not a provisional one, and
             // the committed URL stays.
             t.engine->fail();
         },
         {"policy main " + page, "start", "response 200 text/html", "commit " + page, "fail -1004"},
         page},
        {"HTTP error status still finishes",
         [&](WebViewTest& t) {
             t.load(page);
             // A 404 is allowed by the delegate and still ends in finish, not in a failure.
             t.engine->commit(URLResponse{std::nullopt, "text/html", 404});
             t.engine->finish();
         },
         {"policy main " + page, "start", "response 404 text/html", "commit " + page, "finish"},
         page},
        {"cancelled response is a provisional failure",
         [&](WebViewTest& t) {
             // Cancelling the response happens before commit, so the navigation ends as a
             // provisional failure with no URL committed, and finish has nothing to complete.
             t.delegate->cancelStatus = 200;
             t.load(page);
             t.engine->commit(URLResponse{std::nullopt, "application/pdf", 200});
             EXPECT_FALSE(t.engine->finish());
         },
         {"policy main " + page, "start", "response 200 application/pdf", "fail provisional 102"},
         "nil"},
        {"a newer load replaces the one in flight",
         [&](WebViewTest& t) {
             t.load("https://slow.example/");
             // A script navigation during a load is asked about first; then the slow load fails
             // provisionally before the new navigation starts.
             t.engine->navigateByScript(page);
             t.engine->finish();
         },
         {"policy main https://slow.example/", "start", "policy main " + page, "fail provisional -999", "start",
          "response 200 text/html", "commit " + page, "finish"},
         page},
    };
    // Each case runs on a fresh fixture; its events, committed URL and idle state are checked
    // after its steps.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (!c.withUIDelegate) webView->setUIDelegate(nullptr);
        c.steps(*this);
        EXPECT_EQ(delegate->events, c.events);
        EXPECT_EQ(webUrlText(webView->url()), c.url);
        // Every scenario must end with no load in flight, whether it finished, failed or was
        // cancelled.
        EXPECT_FALSE(webView->isLoading());
    }
}

TEST_F(WebViewTest, LoadStateTitleProgressAndContentSize) {
    // An empty string and a request with no URL both return null and reach no delegate.
    EXPECT_EQ(load(""), nullptr);
    EXPECT_EQ(webView->load(URLRequest{}), nullptr);
    EXPECT_TRUE(delegate->events.empty());

    load("https://ads.example.com/");
    EXPECT_TRUE(webView->isLoading());
    // Progress traced by this test: 0.1 once the load starts, 0.5 at commit, 1.0 after finish.
    EXPECT_DOUBLE_EQ(webView->estimatedProgress(), 0.1);
    // The URL stays unset until the first navigation commits.
    EXPECT_FALSE(webView->url());
    engine->commit();
    EXPECT_EQ(webUrlText(webView->url()), "https://ads.example.com/");
    EXPECT_DOUBLE_EQ(webView->estimatedProgress(), 0.5);
    engine->finish("Hello", 100);
    EXPECT_FALSE(webView->isLoading());
    EXPECT_DOUBLE_EQ(webView->estimatedProgress(), 1.0);
    EXPECT_EQ(webView->title(), "Hello");
    // 320 is the view's width; the height is the 100 lines passed to finish, times kLineHeight.
    EXPECT_EQ(webView->scrollView()->contentSize(), (Size{320, 100 * WebView::kLineHeight}));
    // The scroll view is a subview of the web view.
    EXPECT_EQ(webView->scrollView()->superview(), webView);

    // A new commit starts at the top with no title yet.
    engine->scroll(700);
    engine->clickLink("https://ads.example.com/next");
    engine->commit();
    EXPECT_EQ(webView->scrollView()->contentOffset().y, 0);
    EXPECT_FALSE(webView->title());
}

// A stored decision handler takes effect only once: the first Allow starts the navigation, and the
// later Allow and Cancel are each ignored and logged.
TEST_F(WebViewTest, DecisionHandlerCalledTwiceAdvancesTheNavigationOnce) {
    delegate->deferDecisions = true;
    LogCapture log;
    load("https://ads.example.com/");
    ASSERT_EQ(delegate->deferred.size(), 1u);
    // While the decision is pending, the view does not count as loading.
    EXPECT_FALSE(webView->isLoading());

    auto handler = delegate->deferred[0];
    handler(NavigationActionPolicy::Allow);
    handler(NavigationActionPolicy::Allow);
    handler(NavigationActionPolicy::Cancel);

    EXPECT_EQ(delegate->events, (std::vector<std::string>{"policy main https://ads.example.com/", "start"}));
    // One request reaches the engine and one decision is passed to it, despite three handler
    // calls.
    EXPECT_EQ(engine->loadedRequests().size(), 1u);
    EXPECT_EQ(engine->decisions().size(), 1u);
    // The second Allow and the Cancel each log "Ignored another call", which makes two.
    EXPECT_EQ(log.count("Ignored another call"), 2u);
    EXPECT_TRUE(webView->isLoading());

    // A late decision for a web view that is gone does nothing.
    load("https://ads.example.com/2");
    // The handler is taken from the newest load, then both the view and its engine are released
    // before the handler is called.
    auto late = delegate->deferred.back();
    webView.reset();
    engine.reset();
    late(NavigationActionPolicy::Allow);
}

// A delegate whose last owner lets go of it inside its own callback.
class SelfReleasingDelegate : public NavigationDelegate {
public:
    // Points at the test's own shared_ptr to this delegate, so the callback can drop what the test
    // holds.
    std::shared_ptr<SelfReleasingDelegate>* owner = nullptr;
    // Points at the test's web view pointer, so the callback can release the view that is calling
    // it.
    std::shared_ptr<WebView>* view = nullptr;
    int finished = 0;
    void didFinishNavigation(WebView&, const Navigation&) override {
        owner->reset();
        view->reset();
        ++finished;  // still alive: the web view holds it during the call
    }
};

// Delegates are not kept alive by the web view, but one that releases itself and the view inside
// didFinishNavigation still completes its call.
TEST_F(WebViewTest, DelegatesAreWeakButHeldDuringTheirCallback) {
    auto weakDelegate = std::weak_ptr<WebRecordingDelegate>(delegate);
    // Resetting the test's pointer expires the delegate at once, so the web view held it only
    // weakly.
    delegate.reset();
    EXPECT_TRUE(weakDelegate.expired());
    load("https://ads.example.com/");
    // With no delegate left, the policy questions fall back to defaults and the load finishes.
    EXPECT_TRUE(engine->finish());  // no delegate: defaults allow everything

    auto releasing = std::make_shared<SelfReleasingDelegate>();
    std::weak_ptr<SelfReleasingDelegate> weakReleasing = releasing;
    releasing->owner = &releasing;
    releasing->view = &webView;
    webView->setNavigationDelegate(releasing);
    load("https://ads.example.com/2");
    engine->finish();
    // Both test pointers were cleared by the callback, and the delegate is destroyed once the call
    // returns.
    EXPECT_EQ(releasing, nullptr);
    EXPECT_TRUE(weakReleasing.expired());
    EXPECT_EQ(webView, nullptr);
}

// Keeps a copy of each script message, so the test can inspect its name, body, frame and origin.
class RecordingHandler : public ScriptMessageHandler {
public:
    std::vector<ScriptMessage> messages;
    void didReceiveScriptMessage(UserContentController&, const ScriptMessage& message) override {
        messages.push_back(message);
    }
};

TEST_F(WebViewTest, ScriptMessagesReachTheirHandlerWithFrameAndOrigin) {
    auto handler = std::make_shared<RecordingHandler>();
    auto controller = webView->configuration()->userContentController();
    LogCapture log;
    // A name takes one handler: a second handler for "bridge" and a null handler are both refused,
    // and each refusal logs "Refused".
    EXPECT_TRUE(controller->addScriptMessageHandler(handler, "bridge"));
    EXPECT_FALSE(controller->addScriptMessageHandler(std::make_shared<RecordingHandler>(), "bridge"));
    EXPECT_FALSE(controller->addScriptMessageHandler(nullptr, "other"));
    EXPECT_EQ(log.count("Refused"), 2u);

    // Arguments are the handler name, the body, the main-frame flag and the sender's security
    // origin.
    engine->postMessage("bridge", {{"command", "hello"}}, true, {"https", "app.example.com", 0});
    engine->postMessage("bridge", nlohmann::json::array({1, 2}), false, {"http", "frame.example", 8080});
    // A message sent to a name with no handler reaches nobody.
    engine->postMessage("unknown", "dropped", true, {});
    ASSERT_EQ(handler->messages.size(), 2u);
    const auto& first = handler->messages[0];
    EXPECT_EQ(first.name, "bridge");
    EXPECT_EQ(first.body, (nlohmann::json{{"command", "hello"}}));
    EXPECT_TRUE(first.frameInfo.isMainFrame);
    EXPECT_EQ(first.frameInfo.securityOrigin, (SecurityOrigin{"https", "app.example.com", 0}));
    // The message holds its web view weakly; locking it gives back the same view.
    EXPECT_EQ(first.webView.lock(), webView);
    EXPECT_FALSE(handler->messages[1].frameInfo.isMainFrame);
    EXPECT_EQ(handler->messages[1].frameInfo.securityOrigin.port, 8080);

    // After removal, messages sent to the name are dropped.
    controller->removeScriptMessageHandler("bridge");
    engine->postMessage("bridge", "after removal", true, {});
    EXPECT_EQ(handler->messages.size(), 2u);
}

// Bodies nested deeper than ScriptMessage::kMaxDepth are dropped and logged, while a body exactly
// kMaxDepth deep still arrives.
TEST_F(WebViewTest, DeeplyNestedMessageBodiesAreDroppedBeforeTheyAreCopied) {
    auto handler = std::make_shared<RecordingHandler>();
    ASSERT_TRUE(webView->configuration()->userContentController()->addScriptMessageHandler(handler, "bridge"));
    // Builds arrays nested `depth` levels deep; for example, depth 2 gives [[]].
    auto nested = [](std::size_t depth) {
        return nlohmann::json::parse(std::string(depth, '[') + std::string(depth, ']'));
    };
    LogCapture log;
    // A very deep body and one just past the limit are both dropped, which accounts for the two
    // log lines below.
    engine->postMessage("bridge", nested(300000), true, {"https", "app.example.com", 0});
    engine->postMessage("bridge", nested(ScriptMessage::kMaxDepth + 1), true, {"https", "app.example.com", 0});
    EXPECT_TRUE(handler->messages.empty());
    EXPECT_EQ(log.count("Dropped a script message nested deeper than 512 levels"), 2u);

    engine->postMessage("bridge", nested(ScriptMessage::kMaxDepth), true, {"https", "app.example.com", 0});
    EXPECT_EQ(handler->messages.size(), 1u);
}

// Scripts are recorded at once and in call order, while completion handlers run only on a later
// run-loop turn.
TEST_F(WebViewTest, ScriptsAreRecordedInOrderAndCompleteOnALaterTurn) {
    int completions = 0;
    webView->evaluateJavaScript("first()", [&](const auto& result, const auto& error) {
        EXPECT_FALSE(result);
        EXPECT_FALSE(error);
        ++completions;
    });
    webView->evaluateJavaScript("second()");
    // No completion has run yet, even though both scripts are already recorded.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(webView->evaluatedScripts(), (std::vector<std::string>{"first()", "second()"}));
    EXPECT_EQ(engine->evaluatedScripts(), webView->evaluatedScripts());
    // Turns the run loop until the single completion handler, the one for first(), has run.
    velotra::testing::pumpUntil([&] { return completions == 1; });
    EXPECT_EQ(completions, 1);

    // A page that keeps asking is answered every time; the web view keeps only the latest scripts.
    for (std::size_t i = 0; i < WebView::kKeptScripts * 3; ++i)
        webView->evaluateJavaScript("answer(" + std::to_string(i) + ")");
    // The web view keeps at most kKeptScripts scripts, the newest ones, so its last entry is the
    // final answer.
    ASSERT_EQ(webView->evaluatedScripts().size(), WebView::kKeptScripts);
    EXPECT_EQ(webView->evaluatedScripts().back(), "answer(" + std::to_string(WebView::kKeptScripts * 3 - 1) + ")");
    // The engine still receives every script: the kKeptScripts * 3 answers plus first() and
    // second().
    EXPECT_EQ(engine->evaluatedScripts().size(), WebView::kKeptScripts * 3 + 2);
}

class ScrollCounter : public ScrollViewDelegate {
public:
    int scrolls = 0;
    // Counts each scrollViewDidScroll call.
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
};

// The scroll delegate is told only when the offset changes. Authentication challenges get default
// handling both with the recording delegate and with no navigation delegate.
TEST_F(WebViewTest, ScrollDelegateHearsOnlyChangesAndChallengesDefaultToDefaultHandling) {
    auto counter = std::make_shared<ScrollCounter>();
    webView->scrollView()->setDelegate(counter);
    engine->scroll(40);
    engine->scroll(40);
    engine->scroll(0);
    // 40, then 40 again with no change, then 0: two changes give two calls.
    EXPECT_EQ(counter->scrolls, 2);

    // WebRecordingDelegate does not override the challenge callback, so the answer is default
    // handling.
    EXPECT_EQ(engine->challenge({"ads.example.com", 443, "ServerTrust"}),
              AuthChallengeDisposition::PerformDefaultHandling);
    webView->setNavigationDelegate(nullptr);
    EXPECT_EQ(engine->challenge({"ads.example.com", 443, "ServerTrust"}),
              AuthChallengeDisposition::PerformDefaultHandling);
}

}  // namespace
