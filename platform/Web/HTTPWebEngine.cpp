/*
 * Loads one main-frame document over HttpTransport, one hop at a time. startLoad fixes a single
 * deadline, and fetch sends one request with the transport's redirects off. handle then turns each
 * reply into a failure, a redirect (sent back through the action policy and into fetch for the
 * next hop), or a response-policy question followed by finish with the title and line count.
 * fetch_ holds the in-flight Fetch, whose cancelled flag is shared with the transport and checked
 * by the reply callback, so a stopped, replaced or destroyed engine drops late replies. Callbacks
 * hold the engine only weakly.
 */
#include <velotra/platform/Web/HTTPWebEngine.h>

#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/Net/HttpTransport.h>
#include <velotra/platform/RunLoop/ThrottledLog.h>
#include <velotra/platform/Services/Services.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace velotra::platform {

// Fields copied out of the transport's response in fetch's callback, holding only what handle
// reads.
struct HTTPWebEngine::Reply {
    std::optional<Error> error;
    long status = 0;
    std::string contentType;
    std::optional<std::string> location;
    std::string effectiveRedirect;
    std::string body;
    bool truncated = false;
    std::int64_t contentLength = -1;
};

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // The length runs from the first to the last non-blank character; for " Landing " first is 1
    // and last is 7, giving "Landing".
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool isWeb(const std::optional<URL>& url) {
    if (!url) return false;
    const std::string scheme = lower(url->scheme());
    return scheme == "http" || scheme == "https";
}

// Where `needle` (lower case) first stands in `text` from `from` on, in any
// letter case; npos when nowhere.
std::size_t findNoCase(const std::string& text, std::string_view needle, std::size_t from) {
    // from is clamped to the size so the start iterator never passes end; only the text side is
    // lowered, so the needle must already be lower case.
    const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                                needle.begin(), needle.end(), [](char a, char b) {
                                    return std::tolower(static_cast<unsigned char>(a)) == b;
                                });
    return at == text.end() ? std::string::npos : static_cast<std::size_t>(at - text.begin());
}

// Skips to the '>' after "<title" so attributes are passed over, then looks for "</title" only
// after that point; if any of the three marks is missing, there is no title.
std::optional<std::string> titleOf(const std::string& body) {
    auto open = findNoCase(body, "<title", 0);
    if (open == std::string::npos) return std::nullopt;
    open = body.find('>', open);
    if (open == std::string::npos) return std::nullopt;
    const auto close = findNoCase(body, "</title", open);
    if (close == std::string::npos) return std::nullopt;
    return trim(body.substr(open + 1, close - open - 1));
}

std::size_t lineCount(const std::string& body) {
    std::size_t lines = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n'));
    // A final line without a newline still counts: "a\nb" gives 2, "a\n" gives 1, and an empty
    // body gives 0.
    if (!body.empty() && body.back() != '\n') ++lines;
    return lines;
}

Error loadError(std::int64_t code, std::string message, const std::optional<URL>& url) {
    Error error(url_error::kDomain, code, std::move(message));
    // The failing URL is recorded only when the request had one.
    if (url) error.userInfo[error_key::kFailingURL] = url->absoluteString();
    return error;
}

// The seconds a whole load may take: a time-out that is not a positive finite
// number takes the default, as the request layer does; at most a day.
double loadTimeout(double requested) {
    if (!std::isfinite(requested) || requested <= 0) return URLRequest::kDefaultTimeoutInterval;
    return std::min(requested, 86400.0);
}

}  // namespace

HTTPWebEngine::HTTPWebEngine() : HTTPWebEngine(Options{}) {}
HTTPWebEngine::HTTPWebEngine(Options options) : options_(options) {}

HTTPWebEngine::~HTTPWebEngine() {
    // Raising the flag lets the transport stop, and the reply callback also sees it if it still
    // runs.
    if (fetch_) fetch_->cancelled = true;
}

void HTTPWebEngine::startLoad(const std::shared_ptr<Navigation>& navigation) {
    // The time-out bounds the whole load, every redirect hop included.
    const auto deadline =
        Services::clock()->monotonicNow() + seconds(loadTimeout(navigation->request.timeoutInterval));
    // Hop 0 is the first request; each followed redirect adds one.
    fetch(navigation, navigation->request, 0, deadline);
}

void HTTPWebEngine::stopLoad(const std::shared_ptr<Navigation>&) {
    if (fetch_) fetch_->cancelled = true;
    // The flag is raised before the reset because the callback checks both the flag and whether
    // fetch_ is still its own state.
    fetch_.reset();
}

void HTTPWebEngine::fetch(const std::shared_ptr<Navigation>& navigation, const URLRequest& request, int hop,
                          Clock::MonoTime deadline) {
    // Only one transfer is live at a time; starting a hop cancels any earlier one.
    if (fetch_) fetch_->cancelled = true;
    fetch_.reset();
    if (!isWeb(request.url)) {
        fail(navigation, loadError(url_error::kUnsupportedURL, "only http and https documents are loaded", request.url));
        return;
    }
    // The transport gets only what remains of the whole-load budget, not the request's full
    // interval.
    const double timeout =
        std::chrono::duration<double>(deadline - Services::clock()->monotonicNow()).count();
    // This check comes before anything is sent, so a spent budget fails the hop without contacting
    // the server.
    if (timeout <= 0) {
        fail(navigation, loadError(url_error::kTimedOut, "the load took longer than its time-out", request.url));
        return;
    }
    auto state = std::make_shared<Fetch>();
    fetch_ = state;
    // The weak pointer keeps a pending transfer from holding the engine alive; shared_from_this
    // requires the engine to be owned by a shared_ptr.
    std::weak_ptr<HTTPWebEngine> weak = std::static_pointer_cast<HTTPWebEngine>(shared_from_this());
    HttpTransport::Request transfer;
    transfer.url = request.url->absoluteString();
    transfer.timeoutSeconds = timeout;
    transfer.maxBodyBytes = options_.maxBodyBytes;
    transfer.truncateOversize = true;
    transfer.maxRedirects = 0;  // each hop goes through the web view's policy
    // The aliasing constructor points at the flag while sharing ownership of state, so the flag
    // outlives the engine for as long as the transport holds it.
    transfer.cancelled = std::shared_ptr<const std::atomic<bool>>(state, &state->cancelled);
    HttpTransport::shared().send(std::move(transfer), [weak, state, navigation, request, hop,
                                                       deadline](HttpTransport::Response response) {
        auto self = weak.lock();
        // A reply is dropped if the engine is gone, the fetch was cancelled, or a newer fetch
        // replaced this one.
        if (!self || state->cancelled || self->fetch_ != state) return;
        self->fetch_.reset();
        Reply reply;
        reply.error = std::move(response.error);
        reply.status = static_cast<long>(response.statusCode);
        reply.contentType = headerValue(response.headers, "content-type").value_or("");
        reply.location = headerValue(response.headers, "location");
        reply.effectiveRedirect = response.redirectURL.value_or("");
        reply.body = std::move(response.body);
        reply.truncated = response.truncated;
        reply.contentLength = response.contentLength;
        self->handle(navigation, request, hop, deadline, reply);
    });
}

void HTTPWebEngine::handle(const std::shared_ptr<Navigation>& navigation, const URLRequest& request, int hop,
                           Clock::MonoTime deadline, const Reply& reply) {
    // Transport errors, such as a refused connection or a time-out, are passed on unchanged.
    if (reply.error) {
        fail(navigation, *reply.error);
        return;
    }
    const bool isRedirect = reply.status == 301 || reply.status == 302 || reply.status == 303 ||
                            reply.status == 307 || reply.status == 308;
    // A redirect status without a Location header falls through and is shown as an ordinary
    // document.
    if (isRedirect && reply.location) {
        // With maxRedirects 20, a redirect reply at hop 20 (the 21st request) fails, so at most 20
        // redirects are followed.
        if (hop >= options_.maxRedirects) {
            fail(navigation, loadError(url_error::kHTTPTooManyRedirects, "too many redirects", request.url));
            return;
        }
        // An absolute target is taken as written (an app link stays visible to
        // the policy); a relative one is resolved against the request.
        std::optional<URL> target = URL::parse(*reply.location);
        // A relative Location such as "/hop" has no scheme, so the transport's resolved redirect
        // URL is used instead.
        if (!target || target->scheme().empty()) target = URL::parse(reply.effectiveRedirect);
        if (!target) {
            fail(navigation, loadError(url_error::kBadServerResponse, "unreadable redirect target", request.url));
            return;
        }
        // Copying the request keeps its time-out and cache policy; only the URL changes.
        URLRequest next = request;
        next.url = target;
        std::weak_ptr<HTTPWebEngine> weak = std::static_pointer_cast<HTTPWebEngine>(shared_from_this());
        redirect(navigation, next, [weak, navigation, next, hop, deadline](bool proceed) {
            auto self = weak.lock();
            // A cancelled policy ends the load here with no further report from the engine.
            if (!self || !proceed) return;
            self->fetch(navigation, next, hop + 1, deadline);  // a target that is not http(s) fails here
        });
        return;
    }
    // "text/html; charset=utf-8" becomes "text/html"; with no ';', find gives npos and the whole
    // value is kept.
    std::string mime = lower(trim(reply.contentType.substr(0, reply.contentType.find(';'))));
    if (mime.empty()) mime = "application/octet-stream";
    // A truncated body still finishes; the size logged is the number of bytes kept.
    if (reply.truncated)
        log::write("Web document cut at " + std::to_string(reply.body.size()) + " bytes");
    // The URL is the final hop's request URL, not the one the load started with.
    URLResponse response{request.url, mime, static_cast<int>(reply.status), reply.contentLength};
    const LoadedDocument document{titleOf(reply.body), lineCount(reply.body)};
    std::weak_ptr<HTTPWebEngine> weak = std::static_pointer_cast<HTTPWebEngine>(shared_from_this());
    receiveResponse(navigation, response, [weak, navigation, document](bool proceed) {
        auto self = weak.lock();
        if (!self || !proceed) return;
        self->finish(navigation, document);
    });
}

ScriptResult HTTPWebEngine::evaluateJavaScript(const std::string& script) {
    // A page decides how often the kit answers it: at most one line a second.
    static ThrottledLog notRun;
    notRun.write("Web view runs no page scripts; not run (" + std::to_string(script.size()) + " characters)");
    return ScriptResult{std::nullopt, Error(web_error::kDomain, web_error::kJavaScriptNotRun,
                                            "this web view runs no page scripts")};
}

}  // namespace velotra::platform
