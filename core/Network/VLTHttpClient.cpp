#include "core/Network/VLTHttpClient.h"

#include "platform/RunLoop/RunLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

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

namespace {

std::string originOfParts(const UrlParts& parts) {
    return parts.scheme + "://" + parts.host + ":" + std::to_string(parts.port);
}

}  // namespace

std::optional<std::string> originOf(std::string_view url) {
    auto parts = parseUrl(url);
    if (!parts || !isHttpScheme(parts->scheme) || parts->host.empty()) return std::nullopt;
    return originOfParts(*parts);
}


std::string jsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Builds a reply's value while it is parsed, the way the parser's own
// builder does, but leaves out every null-valued key of an object (a later
// duplicate key still replaces an earlier one, and a null one removes it;
// nulls inside arrays stay) and stops at the first array or object nested
// deeper than the bound. One pass, with no walk over the value afterwards.
class ReplyBuilder {
public:
    explicit ReplyBuilder(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    Json& value() { return root_; }
    bool tooDeep() const { return tooDeep_; }

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(Json::number_integer_t v) { return add(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return add(v); }
    bool string(Json::string_t& v) { return add(std::move(v)); }
    bool binary(Json::binary_t& v) { return add(Json::binary(std::move(v))); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool key(Json::string_t& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Places `v` where the parse stands: the root, the end of the open array,
    // or the open object under the last key. Nil for a null left out.
    template <class V>
    Json* place(V&& v) {
        if (open_.empty()) {
            root_ = Json(std::forward<V>(v));
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_array()) {
            auto& array = container.get_ref<Json::array_t&>();
            array.emplace_back(std::forward<V>(v));
            return &array.back();
        }
        auto& object = container.get_ref<Json::object_t&>();
        if constexpr (std::is_same_v<std::decay_t<V>, std::nullptr_t>) {
            object.erase(key_);
            return nullptr;
        } else {
            return &object.insert_or_assign(std::move(key_), Json(std::forward<V>(v))).first->second;
        }
    }

    template <class V>
    bool add(V&& v) {
        place(std::forward<V>(v));
        return true;
    }

    bool open(Json::value_t type) {
        if (open_.size() >= maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        open_.push_back(place(Json(type)));
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    std::size_t maxDepth_;
    Json root_;
    std::vector<Json*> open_;
    Json::string_t key_;
    bool tooDeep_ = false;
};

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
        ReplyBuilder builder(kMaxReplyDepth);
        if (!Json::sax_parse(body, &builder)) {
            if (builder.tooDeep()) return {Json(), parseError(response, "reply nested too deeply")};
            return {Json(), parseError(response, "reply is not JSON")};
        }
        Json& value = builder.value();
        if (!acceptBareValue && !value.is_object() && !value.is_array())
            return {Json(), parseError(response, "reply is a bare JSON value")};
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
// The worker's wait for the next call after a delivery, and how many such
// waits may end with nothing before it stops waiting (see awaitNextCall).
constexpr auto kNextCallWait = std::chrono::microseconds(100);
constexpr int kWaitCredit = 3;

// With one processor the worker's wait would only hold up the thread that
// makes the next call: it never waits there.
int waitCreditAtMost() {
    static const int credit = std::thread::hardware_concurrency() == 1 ? 0 : kWaitCredit;
    return credit;
}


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

bool isHeaderSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

// Appends a header name or value as it is sent: without CR, LF and NUL, and
// trimmed of the blanks around it.
void appendHeaderText(std::string& out, std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isHeaderSpace(text[b])) ++b;
    while (e > b && isHeaderSpace(text[e - 1])) --e;
    for (std::size_t i = b; i < e; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n' && c != '\0') out.push_back(c);
    }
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
    // Redirects are followed here, hop by hop, not by libcurl: the origin of
    // the request's own URL, the hops taken, whether the kit's headers were
    // dropped (a hop left the origin) and when the whole call times out.
    std::string origin;
    long hops = 0;
    bool headersDropped = false;
    std::chrono::steady_clock::time_point deadline;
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
    std::atomic<double> timeoutCap{kLongestTimeoutSeconds};

    // Work waiting for the worker: a call submitted, a reset or the stop
    // requested. Set under `mutex` with the work; the worker clears it under
    // `mutex` when it takes the work, and reads it without the lock while it
    // stays awake.
    std::atomic<bool> attention{false};
    // The worker is in, or about to enter, curl_multi_poll: only then does a
    // submission write to the multi's wake-up socket.
    std::atomic<bool> sleeping{false};
    // The worker's short wait for the next call after delivering outcomes
    // (see awaitNextCall): how many more fruitless waits it makes, and when
    // it last delivered. Worker thread only.
    int waitCredit = waitCreditAtMost();
    std::chrono::steady_clock::time_point lastDelivery{};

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
            attention.store(true, std::memory_order_seq_cst);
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

    // The connection cache holds at least this many connections, and grows
    // with the calls in flight (see sizeCache), so that a burst of calls
    // finds its connections again instead of opening new ones.
    static constexpr long kMinCachedConnections = 16;
    static constexpr long kMaxCachedConnections = 1024;
    long cachedConnections = kMinCachedConnections;

    CURLM* newMulti() {
        CURLM* m = curl_multi_init();
        cachedConnections = kMinCachedConnections;
        if (m) curl_multi_setopt(m, CURLMOPT_MAXCONNECTS, cachedConnections);
        return m;
    }

    // Worker thread: sizes the connection cache for the calls in flight
    // (the most seen so far; it never shrinks below that).
    void sizeCache() {
        const auto inFlight = std::min(static_cast<long>(active.size()), kMaxCachedConnections);
        if (inFlight <= cachedConnections) return;
        cachedConnections = inFlight;
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, cachedConnections);
    }

    void submit(std::unique_ptr<Transfer> transfer) {
        std::lock_guard lock(mutex);
        if (stopping) return;
        pending.push_back(std::move(transfer));
        // Paired with the worker's store to `sleeping` and load of `attention`
        // before it polls (both sequentially consistent): either this sees the
        // worker going to sleep and wakes it, or the worker sees the call and
        // does not sleep. An awake worker needs no system call.
        attention.store(true, std::memory_order_seq_cst);
        if (multi && sleeping.load(std::memory_order_seq_cst)) curl_multi_wakeup(multi);
    }

    void requestReset() {
        std::unique_lock lock(mutex);
        if (stopping) return;
        std::uint64_t ticket = ++resetsRequested;
        attention.store(true, std::memory_order_seq_cst);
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
        if (idle.size() < std::max<std::size_t>(kIdleHandles, static_cast<std::size_t>(cachedConnections))) {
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
                attention.store(false, std::memory_order_relaxed);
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
            if (!fresh.empty()) sizeCache();
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            bool delivered = false;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                CURLcode result = msg->data.result;
                auto it = active.find(easy);
                if (it == active.end()) continue;
                curl_multi_remove_handle(multi, easy);
                const Hop hop = redirect(*it->second, result);
                if (hop == Hop::Followed) continue;  // stays active under the same handle
                auto transfer = std::move(it->second);
                active.erase(it);
                if (hop == Hop::Final) finish(*transfer, result);
                recycle(*transfer);
                delivered = true;
            }
            if (delivered) lastDelivery = std::chrono::steady_clock::now();
            if (delivered && active.empty() && awaitNextCall()) continue;
            sleeping.store(true, std::memory_order_seq_cst);
            if (!attention.load(std::memory_order_seq_cst)) {
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
                // Woken by a call soon after the last delivery: the short wait would have caught it.
                if (waitCredit == 0 && attention.load(std::memory_order_relaxed) &&
                    std::chrono::steady_clock::now() - lastDelivery < kNextCallWait)
                    waitCredit = waitCreditAtMost();
            }
            sleeping.store(false, std::memory_order_relaxed);
        }
    }

    // After delivering outcomes with nothing left in flight, the worker stays
    // awake for a moment (kNextCallWait) instead of going to sleep: a reply is
    // often answered at once with the next call (the next page, the next
    // step of a flow), and waking a sleeping thread costs more than that wait,
    // on the critical path of the call. The wait runs only while it pays: a
    // wait that ends with no call spends a credit, and with none left the
    // worker sleeps at once until a call again comes within the moment after
    // a delivery. So a quiet client spends at most kWaitCredit waits, not one
    // per call. True when work arrived.
    bool awaitNextCall() {
        if (waitCredit == 0) return false;
        const auto until = std::chrono::steady_clock::now() + kNextCallWait;
        do {
            if (attention.load(std::memory_order_acquire)) {
                waitCredit = waitCreditAtMost();
                return true;
            }
            // A check and a clock read a turn, with no pause instruction:
            // under a hypervisor a run of pauses is taken for a stuck lock
            // and the processor is given away.
        } while (std::chrono::steady_clock::now() < until);
        --waitCredit;
        return false;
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
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // followed by redirect() below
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
        timeout = std::min(timeout, timeoutCap.load());
        const auto timeoutMs = std::max(1L, static_cast<long>(timeout * 1000.0));
        t->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);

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

        setHeaders(*t);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            fail(*t, urlError(url_error::kUnknown, "cannot start the transfer"));
            return;
        }
        active.emplace(e, std::move(t));
    }

    static void setHeaders(Transfer& t) {
        if (t.headerList) curl_slist_free_all(std::exchange(t.headerList, nullptr));
        bool expectGiven = false;
        if (!t.headersDropped) {
            std::string line;
            for (const auto& [name, value] : t.request.headers) {
                line.clear();
                appendHeaderText(line, name);
                if (line.empty()) continue;
                if (http::sameHeaderName(line, "Expect")) expectGiven = true;
                const std::size_t nameLength = line.size();
                line += ": ";
                appendHeaderText(line, value);
                // "Name;" is how libcurl sends a field with an empty value.
                if (line.size() == nameLength + 2) line.replace(nameLength, 2, ";");
                t.headerList = curl_slist_append(t.headerList, line.c_str());
            }
        }
        if (!expectGiven) t.headerList = curl_slist_append(t.headerList, "Expect:");
        curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headerList);
    }

    static bool sendsBody(const VLTHttpRequest& rq) {
        return rq.method == "POST" || (!rq.body.empty() && rq.method != "GET" && rq.method != "HEAD");
    }

    enum class Hop { Final, Followed, Refused };

    // After a finished hop: when its reply is a redirect, points the transfer
    // at the next hop and adds it again (Followed); a redirect that may not be
    // followed fails the call (Refused, delivered). Final for the last reply.
    //
    // A hop that leaves the request's origin drops every header the kit added
    // (tokens, api keys, device facts) for the rest of the call, and a request
    // with a body is never sent to another origin.
    Hop redirect(Transfer& t, CURLcode result) {
        if (result != CURLE_OK || t.oversize) return Hop::Final;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return Hop::Final;
        char* location = nullptr;
        if (curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location) return Hop::Final;
        const std::string next = location;

        auto refuse = [&](std::int64_t code, std::string message) {
            platform::Error error = urlError(code, std::move(message));
            error.userInfo[error_key::kFailingURL] = next;
            error.userInfo[error_key::kHttpStatusCode] = static_cast<std::int64_t>(status);
            t.response = VLTHttpResponse{};
            t.response.statusCode = status;
            fail(t, std::move(error));
            return Hop::Refused;
        };
        if (++t.hops > kMaxRedirects) return refuse(url_error::kHTTPTooManyRedirects, "too many redirects");
        auto nextOrigin = http::originOf(next);
        if (!nextOrigin) return refuse(url_error::kUnsupportedURL, "redirect to a URL that is not http or https");
        const bool leaves = *nextOrigin != t.origin;
        auto& rq = t.request;
        // 303 (and 301/302 after a POST) go on as a GET without a body.
        const bool toGet = (status == 303 && rq.method != "HEAD") ||
                           ((status == 301 || status == 302) && rq.method == "POST");
        if (leaves && sendsBody(rq))
            return refuse(url_error::kUnsupportedURL,
                          "redirect to another origin refused: a request with a body is not sent there");
        const auto left = t.deadline - std::chrono::steady_clock::now();
        const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        if (leftMs <= 0) return refuse(url_error::kTimedOut, "the request timed out");

        if (toGet) {
            rq.method = "GET";
            rq.body.clear();
            curl_easy_setopt(t.easy, CURLOPT_CUSTOMREQUEST, nullptr);
            curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
        }
        if (leaves && !t.headersDropped) {
            t.headersDropped = true;
            setHeaders(t);
        }
        rq.url = next;
        curl_easy_setopt(t.easy, CURLOPT_URL, rq.url->c_str());
        curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(leftMs));
        t.response = VLTHttpResponse{};
        if (curl_multi_add_handle(multi, t.easy) != CURLM_OK)
            return refuse(url_error::kUnknown, "cannot follow the redirect");
        return Hop::Followed;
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
        } else if (t.request.replyFormat != VLTHttpRequest::ReplyFormat::Text) {
            auto parsed = http::parseJsonReply(
                response, t.request.replyFormat == VLTHttpRequest::ReplyFormat::JsonOrBareValue);
            response.json = std::move(parsed.first);
            if (parsed.second) response.error = std::move(parsed.second);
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

namespace {
std::atomic<VLTHttpClient*>& sharedMade() {
    static std::atomic<VLTHttpClient*> client{nullptr};
    return client;
}
}  // namespace

VLTHttpClient& VLTHttpClient::shared() {
    // Lives for the process. At exit the worker is stopped and joined (before
    // libcurl's TLS library tears itself down: its exit handler was registered
    // earlier, by curl_global_init); calls made after that are dropped.
    static VLTHttpClient* client = [] {
        auto* created = new VLTHttpClient();
        std::atexit([] { client->impl_->shutdown(); });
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
    auto transfer = std::make_unique<Transfer>();
    const auto& url = request.url;
    std::optional<platform::Error> early;
    std::optional<http::UrlParts> parts;
    if (!url || url->empty()) {
        early = urlError(url_error::kBadURL, "no URL");
    } else if (!isMethodToken(request.method)) {
        early = urlError(url_error::kUnknown, "invalid HTTP method");
    } else {
        parts = http::parseUrl(*url);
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
    // The URL is parsed once, here: its origin is what a redirect is checked against.
    transfer->origin = http::originOfParts(*parts);
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    impl_->submit(std::move(transfer));
}

void VLTHttpClient::abandonCalls() {
    impl_->timeoutCap.store(kLongestTimeoutSeconds);
    impl_->requestReset();
}

void VLTHttpClient::capTimeouts(double seconds) {
    if (std::isfinite(seconds) && seconds > 0) impl_->timeoutCap.store(std::min(seconds, kLongestTimeoutSeconds));
}

}  // namespace velotra
