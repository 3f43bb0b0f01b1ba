#include <velotra/core/Network/VLTHttpClient.h>

#include <velotra/core/Utils/VLTConstants.h>
#include <velotra/platform/Net/HttpTransport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>

namespace velotra {

// The exported constant of the request layer's default timeout (declared with
// the other exported constants).
const double DEFAULT_TIMEOUT = VLTHttpRequest::kDefaultTimeoutSeconds;

namespace {

namespace url_error = platform::url_error;
namespace error_key = platform::error_key;
using platform::HttpTransport;

constexpr double kFallbackTimeoutSeconds = 60.0;
constexpr double kLongestTimeoutSeconds = 24.0 * 3600.0;

platform::Error urlError(std::int64_t code, std::string message) {
    return platform::Error(url_error::kDomain, code, std::move(message));
}

bool sendsBody(const VLTHttpRequest& rq) {
    return rq.method == "POST" || (!rq.body.empty() && rq.method != "GET" && rq.method != "HEAD");
}

bool isRedirect(std::int64_t status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One call, hop by hop: redirects are followed here, not by the transport, so
// that each hop is checked against the request's origin.
struct Call {
    VLTHttpRequest request;
    VLTHttpClient::Completion completion;
    // The origin of the request's own URL (read at the first redirect), the
    // hops taken, whether the call's headers were dropped (a hop left the
    // origin) and when the whole call times out.
    std::optional<std::string> origin;
    long hops = 0;
    bool headersDropped = false;
    std::chrono::steady_clock::time_point deadline;
};

struct Parsed {
    Json json;
    std::optional<platform::Error> error;
};

void complete(Call& call, VLTHttpResponse response) {
    if (call.completion) call.completion(std::move(response));
}

// Fills the user info of a failed call: the failing URL, and for a response
// that arrived its status, body and headers.
void describe(platform::Error& error, const VLTHttpResponse& response, const std::string& url) {
    if (response.statusCode > 0) {
        error.userInfo[error_key::kHttpStatusCode] = response.statusCode;
        error.userInfo[error_key::kResponseBody] = response.body;
        std::map<std::string, std::string> headers;
        for (const auto& [n, v] : response.headers) headers.emplace(n, v);
        error.userInfo[error_key::kResponseHeaders] = std::move(headers);
    }
    error.userInfo[error_key::kFailingURL] = url;
}

void sendHop(std::shared_ptr<Call> call);

// A redirect hop came back: follow it (true) or fail the call with the
// reason. A hop that leaves the request's origin drops every header the kit
// added (tokens, api keys, device facts) for the rest of the call, and a
// request with a body is never sent to another origin.
bool followRedirect(const std::shared_ptr<Call>& call, std::int64_t status, const std::string& next) {
    auto refuse = [&](std::int64_t code, std::string message) {
        platform::Error error = urlError(code, std::move(message));
        error.userInfo[error_key::kFailingURL] = next;
        error.userInfo[error_key::kHttpStatusCode] = status;
        VLTHttpResponse response;
        response.statusCode = status;
        response.error = std::move(error);
        complete(*call, std::move(response));
        return false;
    };
    auto& rq = call->request;
    if (++call->hops > VLTHttpClient::kMaxRedirects) return refuse(url_error::kHTTPTooManyRedirects, "too many redirects");
    auto nextOrigin = http::originOf(next);
    if (!nextOrigin) return refuse(url_error::kUnsupportedURL, "redirect to a URL that is not http or https");
    if (!call->origin) call->origin = http::originOf(*rq.url);
    const bool leaves = *nextOrigin != call->origin;
    if (leaves && sendsBody(rq))
        return refuse(url_error::kUnsupportedURL,
                      "redirect to another origin refused: a request with a body is not sent there");
    if (std::chrono::steady_clock::now() >= call->deadline) return refuse(url_error::kTimedOut, "the request timed out");
    // 303 (and 301/302 after a POST) go on as a GET without a body.
    if ((status == 303 && rq.method != "HEAD") || ((status == 301 || status == 302) && rq.method == "POST")) {
        rq.method = "GET";
        rq.body.clear();
    }
    if (leaves) call->headersDropped = true;
    rq.url = next;
    return true;
}

void finishHop(const std::shared_ptr<Call>& call, HttpTransport::Response reply, const std::shared_ptr<Parsed>& parsed) {
    VLTHttpResponse response;
    response.statusCode = reply.statusCode;
    response.headers = std::move(reply.headers);
    response.body = std::move(reply.body);
    std::optional<platform::Error> error = std::move(reply.error);
    if (error) {
        describe(*error, response, reply.url);
    } else if (isRedirect(reply.statusCode) && reply.redirectURL) {
        if (followRedirect(call, reply.statusCode, *reply.redirectURL)) sendHop(call);
        return;
    } else if (reply.statusCode < 200 || reply.statusCode > 299) {
        error = urlError(url_error::kBadServerResponse,
                         "request failed with HTTP status " + std::to_string(reply.statusCode));
        describe(*error, response, reply.url);
    } else if (parsed) {
        response.json = std::move(parsed->json);
        error = std::move(parsed->error);
    }
    response.error = std::move(error);
    complete(*call, std::move(response));
}

void sendHop(std::shared_ptr<Call> call) {
    const auto& rq = call->request;
    HttpTransport::Request hop;
    hop.method = rq.method;
    hop.url = *rq.url;
    if (!call->headersDropped) hop.headers = rq.headers;
    hop.body = rq.body;
    const auto left = std::chrono::duration<double>(call->deadline - std::chrono::steady_clock::now()).count();
    hop.timeoutSeconds = std::max(left, 0.001);
    hop.maxBodyBytes = VLTHttpClient::kMaxResponseBytes;
    hop.serviceCall = rq.serviceCall;
    std::shared_ptr<Parsed> parsed;
    if (rq.replyFormat != VLTHttpRequest::ReplyFormat::Text) {
        // Parsed before the completion runs (a large reply off the main thread).
        parsed = std::make_shared<Parsed>();
        const bool bare = rq.replyFormat == VLTHttpRequest::ReplyFormat::JsonOrBareValue;
        hop.prepare = [parsed, bare](HttpTransport::Response& reply) {
            if (reply.statusCode < 200 || reply.statusCode > 299) return;
            VLTHttpResponse text;
            text.statusCode = reply.statusCode;
            text.body = std::move(reply.body);
            auto outcome = http::parseJsonReply(text, bare);
            reply.body = std::move(text.body);
            parsed->json = std::move(outcome.first);
            parsed->error = std::move(outcome.second);
        };
    }
    HttpTransport::shared().send(std::move(hop), [call = std::move(call), parsed](HttpTransport::Response reply) {
        finishHop(call, std::move(reply), parsed);
    });
}

}  // namespace

struct VLTHttpClient::Impl {
    std::atomic<double> timeoutCap{kLongestTimeoutSeconds};
};

namespace {
std::atomic<VLTHttpClient*>& sharedMade() {
    static std::atomic<VLTHttpClient*> client{nullptr};
    return client;
}
}  // namespace

VLTHttpClient& VLTHttpClient::shared() {
    // Lives for the process, as the transport does; nothing of it runs at exit.
    static VLTHttpClient* client = [] {
        auto* created = new VLTHttpClient();
        sharedMade().store(created);
        return created;
    }();
    return *client;
}

VLTHttpClient* VLTHttpClient::sharedIfMade() {
    return sharedMade().load();
}

VLTHttpClient::VLTHttpClient() : impl_(std::make_unique<Impl>()) {}

VLTHttpClient::~VLTHttpClient() = default;

void VLTHttpClient::send(VLTHttpRequest request, Completion completion) {
    if (!request.url) request.url = std::string();  // the transport fails it as a bad URL
    double timeout = request.timeoutSeconds;
    if (!std::isfinite(timeout) || timeout <= 0) timeout = kFallbackTimeoutSeconds;
    timeout = std::min(timeout, impl_->timeoutCap.load());
    auto call = std::make_shared<Call>();
    call->deadline = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(std::max(1L, static_cast<long>(timeout * 1000.0)));
    call->request = std::move(request);
    call->completion = std::move(completion);
    sendHop(std::move(call));
}

void VLTHttpClient::liftTimeoutCap() {
    impl_->timeoutCap.store(kLongestTimeoutSeconds);
}

void VLTHttpClient::capTimeouts(double seconds) {
    if (std::isfinite(seconds) && seconds > 0) impl_->timeoutCap.store(std::min(seconds, kLongestTimeoutSeconds));
}

}  // namespace velotra
