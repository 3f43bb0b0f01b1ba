#include "core/Network/VLTHttpClient.h"

#include "platform/RunLoop/RunLoop.h"
#include "platform/Foundation/TestHooks.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace velotra {

namespace http {

std::string sanitizeHeaderText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n' && c != '\0') out.push_back(c);
    }
    return out;
}

bool sameHeaderName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::optional<std::string> headerValue(const VLTHttpHeaders& headers, std::string_view name) {
    for (const auto& [n, v] : headers) {
        if (sameHeaderName(n, name)) return v;
    }
    return std::nullopt;
}

void setHeader(VLTHttpHeaders& headers, std::string name, std::string value) {
    for (auto& field : headers) {
        if (sameHeaderName(field.first, name)) {
            field.second = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct UrlParts {
    std::string scheme;
    std::string host;
    long port = 0;
};

// Parses an absolute URL with libcurl's own parser, so that what is checked is
// what the transfer will connect to. Nil for text it does not accept.
std::optional<UrlParts> parseUrl(std::string_view url) {
    if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
    CURLU* handle = curl_url();
    if (!handle) return std::nullopt;
    std::optional<UrlParts> parts;
    std::string text(url);
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
            UrlParts p;
            p.scheme = lower(scheme);
            if (curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) p.host = lower(host);
            if (curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
                p.port = std::strtol(port, nullptr, 10);
            parts = std::move(p);
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(handle);
    return parts;
}

bool isHttpScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

}  // namespace

std::optional<std::string> originOf(std::string_view url) {
    auto parts = parseUrl(url);
    if (!parts || !isHttpScheme(parts->scheme) || parts->host.empty()) return std::nullopt;
    return parts->scheme + "://" + parts->host + ":" + std::to_string(parts->port);
}


std::string jsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Whether the text nests arrays and objects deeper than `limit` (outside strings).
bool nestsDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

platform::Error parseError(const VLTHttpResponse& response, std::string message) {
    platform::Error error(platform::url_error::kDomain, platform::url_error::kCannotParseResponse, std::move(message));
    error.userInfo[platform::error_key::kHttpStatusCode] = response.statusCode;
    return error;
}

}  // namespace

std::pair<Json, std::optional<platform::Error>> parseJsonReply(const VLTHttpResponse& response,
                                                               bool acceptBareValue) {
    const std::string& body = response.body;
    try {
        if (isBlank(body)) return {Json(nullptr), std::nullopt};
        if (nestsDeeperThan(body, kMaxReplyDepth)) return {Json(), parseError(response, "reply nested too deeply")};
        Json value = Json::parse(body, nullptr, false);
        if (value.is_discarded()) return {Json(), parseError(response, "reply is not JSON")};
        if (!acceptBareValue && !value.is_object() && !value.is_array())
            return {Json(), parseError(response, "reply is a bare JSON value")};
        json::removeNulls(value);
        return {std::move(value), std::nullopt};
    } catch (const std::exception& e) {
        return {Json(), parseError(response, e.what())};
    }
}

}  // namespace http

namespace {

namespace url_error = platform::url_error;
namespace error_key = platform::error_key;

constexpr double kFallbackTimeoutSeconds = 60.0;
constexpr std::size_t kIdleHandles = 8;
constexpr double kLongestTimeoutSeconds = 24.0 * 3600.0;

platform::Error urlError(std::int64_t code, std::string message) {
    return platform::Error(url_error::kDomain, code, std::move(message));
}

std::int64_t urlErrorCode(CURLcode result) {
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT: return url_error::kTimedOut;
        case CURLE_URL_MALFORMAT: return url_error::kBadURL;
        case CURLE_UNSUPPORTED_PROTOCOL: return url_error::kUnsupportedURL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return url_error::kCannotFindHost;
        case CURLE_COULDNT_CONNECT: return url_error::kCannotConnectToHost;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: return url_error::kNetworkConnectionLost;
        case CURLE_TOO_MANY_REDIRECTS: return url_error::kHTTPTooManyRedirects;
        case CURLE_FILESIZE_EXCEEDED: return url_error::kDataLengthExceedsMaximum;
        case CURLE_BAD_CONTENT_ENCODING: return url_error::kCannotDecodeContentData;
        case CURLE_WEIRD_SERVER_REPLY: return url_error::kBadServerResponse;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return url_error::kSecureConnectionFailed;
        default: return url_error::kUnknown;
    }
}

bool isMethodToken(const std::string& method) {
    if (method.empty()) return false;
    static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
    return std::all_of(method.begin(), method.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || kExtra.find(c) != std::string_view::npos;
    });
}

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

struct Transfer {
    VLTHttpRequest request;
    VLTHttpClient::Completion completion;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    VLTHttpResponse response;
    bool oversize = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t->response.body.size() + n > VLTHttpClient::kMaxResponseBytes) {
        t->oversize = true;
        return 0;  // aborts the transfer
    }
    t->response.body.append(data, n);
    return n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response starts (after a redirect or an interim 1xx): keep only the last one's.
        t->response.headers.clear();
        t->response.body.clear();
        return n;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return n;
    t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return n;
}

void deliver(VLTHttpClient::Completion completion, VLTHttpResponse response) {
    platform::RunLoop::main().post(
        [completion = std::move(completion), response = std::move(response)]() mutable {
            if (completion) completion(std::move(response));
        });
}

}  // namespace

struct VLTHttpClient::Impl {
    std::mutex mutex;
    std::condition_variable resetDone;
    std::deque<std::unique_ptr<Transfer>> pending;
    bool stopping = false;
    bool shutDown = false;
    std::uint64_t resetsRequested = 0;
    std::uint64_t resetsDone = 0;
    CURLM* multi = nullptr;  // replaced only under `mutex`, by the worker
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    // Finished handles, reset to their defaults, for the next calls (saves
    // setting up a handle per call; they hold no connection or session state).
    std::vector<CURL*> idle;
    std::thread worker;

    Impl() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = newMulti();
        worker = std::thread([this] { run(); });
    }

    ~Impl() { shutdown(); }

    // Stops and joins the worker and releases every handle; calls in flight
    // get no outcome and later calls are dropped. Idempotent.
    void shutdown() {
        {
            std::lock_guard lock(mutex);
            if (shutDown) return;
            shutDown = true;
            stopping = true;
            if (multi) curl_multi_wakeup(multi);
        }
        resetDone.notify_all();
        if (worker.joinable()) worker.join();
        dropAll();
        releaseIdle();
        std::lock_guard lock(mutex);
        if (multi) curl_multi_cleanup(multi);
        multi = nullptr;
        curl_global_cleanup();
    }

    static CURLM* newMulti() {
        CURLM* m = curl_multi_init();
        if (m) curl_multi_setopt(m, CURLMOPT_MAXCONNECTS, 16L);
        return m;
    }

    void submit(std::unique_ptr<Transfer> transfer) {
        std::lock_guard lock(mutex);
        if (stopping) return;
        pending.push_back(std::move(transfer));
        if (multi) curl_multi_wakeup(multi);
    }

    void requestReset() {
        std::unique_lock lock(mutex);
        if (stopping) return;
        std::uint64_t ticket = ++resetsRequested;
        if (multi) curl_multi_wakeup(multi);
        resetDone.wait(lock, [&] { return resetsDone >= ticket || stopping; });
    }

    // Worker thread only (or after it ended).
    void releaseIdle() {
        for (CURL* easy : idle) curl_easy_cleanup(easy);
        idle.clear();
    }

    void recycle(Transfer& t) {
        CURL* easy = std::exchange(t.easy, nullptr);
        if (!easy) return;
        if (idle.size() < kIdleHandles) {
            curl_easy_reset(easy);
            idle.push_back(easy);
        } else {
            curl_easy_cleanup(easy);
        }
    }

    void dropAll() {
        for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
        active.clear();
        std::lock_guard lock(mutex);
        pending.clear();
    }

    void run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            {
                std::unique_lock lock(mutex);
                if (stopping) return;
                if (resetsDone < resetsRequested) {
                    lock.unlock();
                    for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
                    active.clear();
                    lock.lock();
                    pending.clear();
                    releaseIdle();
                    curl_multi_cleanup(multi);  // closes every kept connection
                    multi = newMulti();
                    resetsDone = resetsRequested;
                    resetDone.notify_all();
                    continue;
                }
                fresh.swap(pending);
            }
            for (auto& transfer : fresh) start(std::move(transfer));
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                CURLcode result = msg->data.result;
                auto it = active.find(easy);
                if (it == active.end()) continue;
                auto transfer = std::move(it->second);
                active.erase(it);
                curl_multi_remove_handle(multi, easy);
                finish(*transfer, result);
                recycle(*transfer);
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void start(std::unique_ptr<Transfer> t) {
        if (!idle.empty()) {
            t->easy = idle.back();
            idle.pop_back();
        } else {
            t->easy = curl_easy_init();
        }
        if (!t->easy) {
            fail(*t, urlError(url_error::kUnknown, "cannot create a transfer"));
            return;
        }
        CURL* e = t->easy;
        const auto& rq = t->request;
        curl_easy_setopt(e, CURLOPT_URL, rq.url->c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(e, CURLOPT_POSTREDIR, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxResponseBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

        double timeout = rq.timeoutSeconds;
        if (!std::isfinite(timeout) || timeout <= 0) timeout = kFallbackTimeoutSeconds;
        timeout = std::min(timeout, kLongestTimeoutSeconds);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(timeout * 1000.0)));

        if (rq.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (rq.method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            if (rq.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, rq.method.c_str());
            if (rq.method == "POST" || !rq.body.empty()) {
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, rq.body.data());
            }
        }

        bool expectGiven = false;
        for (const auto& [rawName, rawValue] : rq.headers) {
            std::string name = trim(http::sanitizeHeaderText(rawName));
            if (name.empty()) continue;
            std::string value = trim(http::sanitizeHeaderText(rawValue));
            if (http::sameHeaderName(name, "Expect")) expectGiven = true;
            // "Name;" is how libcurl sends a field with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->headerList = curl_slist_append(t->headerList, line.c_str());
        }
        if (!expectGiven) t->headerList = curl_slist_append(t->headerList, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            fail(*t, urlError(url_error::kUnknown, "cannot start the transfer"));
            return;
        }
        active.emplace(e, std::move(t));
    }

    static void fail(Transfer& t, platform::Error error) {
        t.response.error = std::move(error);
        deliver(std::move(t.completion), std::move(t.response));
    }

    static void finish(Transfer& t, CURLcode result) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        char* effective = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
        std::string failingUrl = effective ? effective : *t.request.url;
        auto& response = t.response;
        response.statusCode = status;

        std::optional<platform::Error> error;
        if (t.oversize || result == CURLE_FILESIZE_EXCEEDED) {
            error = urlError(url_error::kDataLengthExceedsMaximum, "reply larger than the size bound");
            response.body.clear();
        } else if (result != CURLE_OK) {
            std::string message = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
            error = urlError(urlErrorCode(result), message);
        } else if (status < 200 || status > 299) {
            error = urlError(url_error::kBadServerResponse,
                             "request failed with HTTP status " + std::to_string(status));
        }
        if (error) {
            if (status > 0) {
                error->userInfo[error_key::kHttpStatusCode] = static_cast<std::int64_t>(status);
                error->userInfo[error_key::kResponseBody] = response.body;
                std::map<std::string, std::string> headers;
                for (const auto& [n, v] : response.headers) headers.emplace(n, v);
                error->userInfo[error_key::kResponseHeaders] = std::move(headers);
            }
            error->userInfo[error_key::kFailingURL] = failingUrl;
            response.error = std::move(error);
        }
        deliver(std::move(t.completion), std::move(response));
    }
};

VLTHttpClient& VLTHttpClient::shared() {
    // Lives for the process. At exit the worker is stopped and joined (before
    // libcurl's TLS library tears itself down: its exit handler was registered
    // earlier, by curl_global_init); calls made after that are dropped.
    static VLTHttpClient* client = [] {
        auto* created = new VLTHttpClient();
        std::atexit([] { client->impl_->shutdown(); });
        platform::registerTestReset([created] { created->resetForTests(); });
        return created;
    }();
    return *client;
}

VLTHttpClient::VLTHttpClient() : impl_(std::make_unique<Impl>()) {}

VLTHttpClient::~VLTHttpClient() = default;

void VLTHttpClient::send(VLTHttpRequest request, Completion completion) {
    auto transfer = std::make_unique<Transfer>();
    const auto& url = request.url;
    std::optional<platform::Error> early;
    if (!url || url->empty()) {
        early = urlError(url_error::kBadURL, "no URL");
    } else if (!isMethodToken(request.method)) {
        early = urlError(url_error::kUnknown, "invalid HTTP method");
    } else {
        auto parts = http::parseUrl(*url);
        if (parts && !http::isHttpScheme(parts->scheme)) {
            early = urlError(url_error::kUnsupportedURL, "only http and https URLs are loaded");
        } else if (!parts || parts->host.empty()) {
            early = urlError(url_error::kBadURL, "unparsable URL");
        }
    }
    if (early) {
        if (url) early->userInfo[error_key::kFailingURL] = *url;
        VLTHttpResponse response;
        response.error = std::move(early);
        deliver(std::move(completion), std::move(response));
        return;
    }
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    impl_->submit(std::move(transfer));
}

void VLTHttpClient::resetForTests() {
    impl_->requestReset();
}

}  // namespace velotra
