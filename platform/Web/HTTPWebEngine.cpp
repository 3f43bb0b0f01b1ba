#include "platform/Web/HTTPWebEngine.h"

#include "platform/Foundation/Log.h"
#include "platform/RunLoop/BackgroundQueue.h"
#include "platform/RunLoop/RunLoop.h"
#include "platform/Services/Services.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

namespace velotra::platform {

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
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool isWeb(const std::optional<URL>& url) {
    if (!url) return false;
    const std::string scheme = lower(url->scheme());
    return scheme == "http" || scheme == "https";
}

struct Transfer {
    HTTPWebEngine::Reply* reply;
    std::size_t limit;
    const std::atomic<bool>* cancelled;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const size_t room = t->limit - std::min(t->limit, t->reply->body.size());
    if (n > room) {
        t->reply->body.append(data, room);
        t->reply->truncated = true;
        return 0;  // stops the transfer; the document keeps what fits
    }
    t->reply->body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    const auto colon = line.find(':');
    if (colon != std::string::npos && lower(trim(line.substr(0, colon))) == "location")
        t->reply->location = trim(line.substr(colon + 1));
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

std::int64_t errorCode(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return url_error::kTimedOut;
        case CURLE_URL_MALFORMAT: return url_error::kBadURL;
        case CURLE_UNSUPPORTED_PROTOCOL: return url_error::kUnsupportedURL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return url_error::kCannotFindHost;
        case CURLE_COULDNT_CONNECT: return url_error::kCannotConnectToHost;
        case CURLE_ABORTED_BY_CALLBACK: return url_error::kCancelled;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR: return url_error::kSecureConnectionFailed;
        default: return url_error::kNetworkConnectionLost;
    }
}

HTTPWebEngine::Reply perform(const std::string& url, double timeout, std::size_t limit,
                             const std::atomic<bool>& cancelled) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    HTTPWebEngine::Reply reply;
    CURL* curl = curl_easy_init();
    if (!curl) {
        reply.error = Error(url_error::kDomain, url_error::kUnknown, "could not start a transfer");
        return reply;
    }
    Transfer transfer{&reply, limit, &cancelled};
    const long timeoutMs = static_cast<long>(timeout * 1000.0);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, timeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    char* type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) reply.contentType = type;
    char* redirect = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect)
        reply.effectiveRedirect = redirect;
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) reply.contentLength = length;
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && reply.truncated)) {
        Error error(url_error::kDomain, errorCode(rc), curl_easy_strerror(rc));
        error.userInfo[error_key::kFailingURL] = url;
        reply.error = std::move(error);
    }
    curl_easy_cleanup(curl);
    return reply;
}

std::optional<std::string> titleOf(const std::string& body) {
    const std::string text = lower(body);
    auto open = text.find("<title");
    if (open == std::string::npos) return std::nullopt;
    open = text.find('>', open);
    if (open == std::string::npos) return std::nullopt;
    const auto close = text.find("</title", open);
    if (close == std::string::npos) return std::nullopt;
    return trim(body.substr(open + 1, close - open - 1));
}

std::size_t lineCount(const std::string& body) {
    std::size_t lines = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n'));
    if (!body.empty() && body.back() != '\n') ++lines;
    return lines;
}

Error loadError(std::int64_t code, std::string message, const std::optional<URL>& url) {
    Error error(url_error::kDomain, code, std::move(message));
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
    if (fetch_) fetch_->cancelled = true;
}

void HTTPWebEngine::startLoad(const std::shared_ptr<Navigation>& navigation) {
    // The time-out bounds the whole load, every redirect hop included.
    const auto deadline =
        Services::clock()->monotonicNow() + seconds(loadTimeout(navigation->request.timeoutInterval));
    fetch(navigation, navigation->request, 0, deadline);
}

void HTTPWebEngine::stopLoad(const std::shared_ptr<Navigation>&) {
    if (fetch_) fetch_->cancelled = true;
    fetch_.reset();
}

void HTTPWebEngine::fetch(const std::shared_ptr<Navigation>& navigation, const URLRequest& request, int hop,
                          Clock::MonoTime deadline) {
    if (fetch_) fetch_->cancelled = true;
    fetch_.reset();
    if (!isWeb(request.url)) {
        fail(navigation, loadError(url_error::kUnsupportedURL, "only http and https documents are loaded", request.url));
        return;
    }
    const double timeout =
        std::chrono::duration<double>(deadline - Services::clock()->monotonicNow()).count();
    if (timeout <= 0) {
        fail(navigation, loadError(url_error::kTimedOut, "the load took longer than its time-out", request.url));
        return;
    }
    auto state = std::make_shared<Fetch>();
    fetch_ = state;
    std::weak_ptr<HTTPWebEngine> weak = std::static_pointer_cast<HTTPWebEngine>(shared_from_this());
    const std::string url = request.url->absoluteString();
    const std::size_t limit = options_.maxBodyBytes;
    BackgroundQueue::shared().post([weak, state, navigation, request, hop, deadline, url, timeout, limit] {
        if (state->cancelled) return;
        auto reply = std::make_shared<Reply>(perform(url, timeout, limit, state->cancelled));
        RunLoop::main().post([weak, state, navigation, request, hop, deadline, reply] {
            auto self = weak.lock();
            if (!self || state->cancelled || self->fetch_ != state) return;
            self->fetch_.reset();
            self->handle(navigation, request, hop, deadline, *reply);
        });
    });
}

void HTTPWebEngine::handle(const std::shared_ptr<Navigation>& navigation, const URLRequest& request, int hop,
                           Clock::MonoTime deadline, const Reply& reply) {
    if (reply.error) {
        fail(navigation, *reply.error);
        return;
    }
    const bool isRedirect = reply.status == 301 || reply.status == 302 || reply.status == 303 ||
                            reply.status == 307 || reply.status == 308;
    if (isRedirect && reply.location) {
        if (hop >= options_.maxRedirects) {
            fail(navigation, loadError(url_error::kHTTPTooManyRedirects, "too many redirects", request.url));
            return;
        }
        // An absolute target is taken as written (an app link stays visible to
        // the policy); a relative one is resolved against the request.
        std::optional<URL> target = URL::parse(*reply.location);
        if (!target || target->scheme().empty()) target = URL::parse(reply.effectiveRedirect);
        if (!target) {
            fail(navigation, loadError(url_error::kBadServerResponse, "unreadable redirect target", request.url));
            return;
        }
        URLRequest next = request;
        next.url = target;
        std::weak_ptr<HTTPWebEngine> weak = std::static_pointer_cast<HTTPWebEngine>(shared_from_this());
        redirect(navigation, next, [weak, navigation, next, hop, deadline](bool proceed) {
            auto self = weak.lock();
            if (!self || !proceed) return;
            self->fetch(navigation, next, hop + 1, deadline);  // a target that is not http(s) fails here
        });
        return;
    }
    std::string mime = lower(trim(reply.contentType.substr(0, reply.contentType.find(';'))));
    if (mime.empty()) mime = "application/octet-stream";
    if (reply.truncated)
        log::write("Web document cut at " + std::to_string(reply.body.size()) + " bytes");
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
    log::write("Web view runs no page scripts; not run (" + std::to_string(script.size()) + " characters)");
    return ScriptResult{std::nullopt, Error(web_error::kDomain, web_error::kJavaScriptNotRun,
                                            "this web view runs no page scripts")};
}

}  // namespace velotra::platform
