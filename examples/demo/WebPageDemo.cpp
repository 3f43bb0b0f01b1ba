// The demo's web-page step: the host's own page in a web view, talking to the
// kit through the web-page bridge.
#include "DemoLoop.h"
#include "WebPageDemo.h"

#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Foundation/URL.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/Web/HTTPWebEngine.h>
#include <velotra/platform/Web/NavigationDelegate.h>
#include <velotra/platform/Web/URLRequest.h>
#include <velotra/platform/Web/WebView.h>
#include <velotra/webbridge/VLTWebInterface.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::demo {
namespace {

using ::demo::runUntil;

using platform::SecurityOrigin;

// The HTTP engine loads the page but runs none of its scripts, so the demo
// posts what the page's script would post, through the engine as a page does.
class PageScriptEngine : public platform::HTTPWebEngine {
public:
    using platform::WebEngine::postScriptMessage;
};

// Notes how the page load ended.
class LoadWatcher : public platform::NavigationDelegate {
public:
    // A completed navigation only sets `finished`. Both a provisional failure and a committed
    // failure store the error text in `failure`, and either one ends runWebPageRoad's wait for the
    // page.
    void didFinishNavigation(platform::WebView&, const platform::Navigation&) override { finished = true; }
    void didFailNavigation(platform::WebView&, const platform::Navigation&, const platform::Error& error) override {
        failure = error.description();
    }
    void didFailProvisionalNavigation(platform::WebView&, const platform::Navigation&,
                                      const platform::Error& error) override {
        failure = error.description();
    }

    // If `finished` is still false and `failure` is empty after the wait, the load timed out, and
    // runWebPageRoad prints "timed out".
    bool finished = false;
    std::optional<std::string> failure;
};

std::string originText(const SecurityOrigin& origin) {
    return origin.scheme + "://" + origin.host + (origin.port ? ":" + std::to_string(origin.port) : "");
}

// What the demo shows of an answer script: the session key, which the profile
// context carries once the user is registered, is not printed.
std::string shown(std::string script) {
    // Replaces each occurrence of the current session key with "(not shown)". The script is
    // returned unchanged when there is no profile, no session, or no key, or when the key is
    // empty.
    auto profile = Velotra::sharedInstance()->userProfile();
    auto session = profile ? profile->session() : nullptr;
    const auto key = session ? session->sessionKey() : std::nullopt;
    if (key && !key->empty())
        for (auto at = script.find(*key); at != std::string::npos; at = script.find(*key, at))
            script.replace(at, key->size(), "(not shown)");
    return script;
}

// Posts the page's messages and prints what came back.
class PageMessenger {
public:
    // Posts through the given engine and reads the answers back from the given web view, so both
    // must belong to the same page.
    PageMessenger(std::shared_ptr<platform::WebView> webView, std::shared_ptr<PageScriptEngine> engine)
        : webView_(std::move(webView)), engine_(std::move(engine)) {}

    /// Posts one message under "VelotraNative"; answers the scripts it produced.
    std::vector<std::string> post(const char* from, const SecurityOrigin& origin, bool mainFrame, const Json& body) {
        // The answers are the scripts the web view evaluated after this post. The count is taken
        // first, then the message is posted and the main run loop drained, and then only the tail
        // is kept. For example, 4 scripts before and 5 after give one answer. Answers are printed
        // with the session key masked but returned unmasked.
        const auto before = webView_->evaluatedScripts().size();
        std::printf("  [%s: %s of %s] %s\n", from, mainFrame ? "main frame" : "sub-frame",
                    originText(origin).c_str(), body.dump().c_str());
        std::fflush(stdout);
        // The frame info carries the main-frame flag and the origin, which are the facts the
        // bridge's answer or refusal depends on in the steps below.
        engine_->postScriptMessage(VLTWebInterface::kMessageName, body, platform::FrameInfo{mainFrame, origin});
        // Draining here lets handlers and evaluations queued on later turns run before the answers
        // are counted.
        platform::RunLoop::main().runUntilIdle();
        const auto& scripts = webView_->evaluatedScripts();
        std::vector<std::string> answers(scripts.begin() + static_cast<std::ptrdiff_t>(before), scripts.end());
        if (answers.empty()) std::printf("    -> no answer\n");
        for (const auto& script : answers) std::printf("    -> %s\n", shown(script).c_str());
        std::fflush(stdout);
        return answers;
    }

private:
    std::shared_ptr<platform::WebView> webView_;
    std::shared_ptr<PageScriptEngine> engine_;
};

// True only for exactly one answer, and only when that answer begins with the prefix (rfind at
// position 0 is a starts-with test). Zero answers or two answers both fail.
bool startsWith(const std::vector<std::string>& answers, const std::string& prefix) {
    return answers.size() == 1 && answers.front().rfind(prefix, 0) == 0;
}

// Builds {"command": name} and adds "params" only for a non-null value. For example,
// command("open", {{"url","x"}}) gives {"command":"open","params":{"url":"x"}}.
Json command(const char* name, Json params = nullptr) {
    Json body{{"command", name}};
    if (!params.is_null()) body["params"] = std::move(params);
    return body;
}

// The profile context is sent as a JSON string inside the params object, so it is encoded twice.
// Its session_key is null.
Json profileParams(const char* userId) {
    Json profile{{"user_id", userId}, {"birth_year", 1990}, {"gender", "F"}, {"session_key", nullptr}};
    return Json{{"profileContextJson", profile.dump()}};
}

// The count of URLs the application has opened so far. The road compares it before and after steps
// to count opens per step.
std::size_t openedCount() {
    return platform::Application::shared()->openedURLs().size();
}

}  // namespace

// Checks are chained as `check && ok`, so each post is still made and printed after an earlier
// check has failed.
bool runWebPageRoad(const std::string& serverOrigin) {
    const std::string pageUrl = serverOrigin + "/web/bridge";
    std::printf("Web page and bridge (%s)\n", pageUrl.c_str());
    // The server origin must parse and have a host. A missing port becomes 0, which originText
    // then leaves out.
    auto server = platform::URL::parse(serverOrigin);
    if (!server || !server->host()) {
        std::printf("  the stand-in server's origin is not a URL\n");
        return ::demo::expect(false, "the stand-in server's origin is not a URL");
    }
    // This is the only origin handed to the bridge. The foreign origin below is never in its list.
    const SecurityOrigin trusted{server->scheme(), *server->host(), server->port().value_or(0)};
    const SecurityOrigin foreign{"https", "third-party.example", 0};

    auto webView = platform::WebView::create(platform::Rect{{0, 0}, {375, 667}});
    auto engine = std::make_shared<PageScriptEngine>();
    // The engine is set before loading, so the page runs on the same PageScriptEngine that
    // PageMessenger posts through.
    webView->setEngine(engine);
    auto watcher = std::make_shared<LoadWatcher>();
    webView->setNavigationDelegate(watcher);
    auto bridge = std::make_shared<VLTWebInterface>(webView, std::vector<SecurityOrigin>{trusted});
    // If registration fails, the step stops before anything is loaded.
    if (!VLTWebInterface::registerOn(bridge)) {
        std::printf("  the bridge could not be registered\n");
        return ::demo::expect(false, "the bridge could not be registered");
    }

    webView->load(platform::URLRequest(platform::URL::parse(pageUrl)));
    // The result of runUntil is not used. `watcher->finished` alone decides whether the page
    // loaded.
    runUntil([&] { return watcher->finished || watcher->failure.has_value(); }, 10.0);
    if (!watcher->finished) {
        std::printf("  the page did not load: %s\n", watcher->failure.value_or("timed out").c_str());
        return ::demo::expect(false, "the bridge page did not load");
    }
    // The line count is the content height divided by kLineHeight, truncated by the cast.
    std::printf("  loaded \"%s\" (%s), %zu lines; trusted origin %s\n", webView->title().value_or("").c_str(),
                webView->url() ? webView->url()->absoluteString().c_str() : "?",
                static_cast<std::size_t>(webView->scrollView()->contentSize().height / platform::WebView::kLineHeight),
                originText(trusted).c_str());
    std::fflush(stdout);

    PageMessenger page(webView, engine);
    bool ok = true;

    // The host's page, in its main frame: everything is answered.
    ok = startsWith(page.post("the page", trusted, true, command("requestInterfaceVersion")),
                    "VelotraWeb.setNativeInterfaceVersion(2)") && ok;
    ok = startsWith(page.post("the page", trusted, true, command("requestDeviceContext")),
                    "VelotraWeb.setDeviceContext(\"{") && ok;
    ok = startsWith(page.post("the page", trusted, true, command("requestProfileContext")),
                    "VelotraWeb.setProfileContext(\"{") && ok;

    bool registered = false;
    // The observer is added before setProfileContext is posted, so a registration that happens
    // while the post drains the run loop is still seen.
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        VLTSessionRegisteredNotification, [&registered](const platform::Notification&) { registered = true; });
    ok = startsWith(page.post("the page", trusted, true, command("setProfileContext", profileParams("demo-user-42"))),
                    "VelotraWeb.setProfileContext(\"{") && ok;
    const bool reregistered = runUntil([&] { return registered; }, 15.0);
    std::printf("    the page's profile is registered: %s\n", reregistered ? "yes" : "no");
    ok = reregistered && ok;

    // Posts two open commands, one with an http URL and one with a javascript: URL. The check only
    // requires that the opened count rose by exactly one.
    const std::size_t opened = openedCount();
    page.post("the page", trusted, true, command("open", Json{{"url", serverOrigin + "/web/bridge?from=page"}}));
    page.post("the page", trusted, true, command("open", Json{{"url", "javascript:alert(document.cookie)"}}));
    std::printf("    URLs opened: %zu (the http one)\n", openedCount() - opened);
    // This count is the baseline for the foreign-origin checks below, which must open nothing
    // more.
    const std::size_t openedByPage = openedCount();
    ok = openedByPage - opened == 1 && ok;

    // A frame inside the page (an ad frame, say), even from the same origin: ignored.
    ok = page.post("an ad frame in the page", trusted, false, command("requestInterfaceVersion")).empty() && ok;

    // Another site in the main frame: only what reveals no user data.
    ok = startsWith(page.post("another site", foreign, true, command("requestInterfaceVersion")),
                    "VelotraWeb.setNativeInterfaceVersion(2)") && ok;
    ok = page.post("another site", foreign, true, command("requestProfileContext")).empty() && ok;
    ok = page.post("another site", foreign, true, command("setProfileContext", profileParams("intruder"))).empty() && ok;
    ok = page.post("another site", foreign, true, command("open", Json{{"url", "https://third-party.example/win"}}))
             .empty() && ok;
    // The foreign setProfileContext must leave the user id as "demo-user-42", and no URL may be
    // opened after the baseline.
    auto profile = Velotra::sharedInstance()->userProfile();
    const std::string userId = profile ? profile->userId().value_or("(none)") : "(none)";
    std::printf("    user id still %s; URLs opened since: %zu\n", userId.c_str(), openedCount() - openedByPage);
    ok = userId == "demo-user-42" && openedCount() == openedByPage && ok;

    // The observer's callback captures the local `registered` by reference, so it is removed
    // before this function returns.
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    std::printf("  %s\n", ok ? "every message was answered or refused as expected" : "UNEXPECTED answers (see above)");
    std::fflush(stdout);
    return ::demo::expect(ok, "a message was answered or refused unexpectedly");
}

}  // namespace velotra::demo
