#include <velotra/platform/Net/HttpTransport.h>

#include <velotra/platform/RunLoop/RunLoop.h>

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <velotra/platform/Foundation/AsciiCase.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velotra::platform {

namespace {

constexpr double kLongestTimeoutSeconds = 24.0 * 3600.0;

Error urlError(std::int64_t code, std::string message) {
    return Error(url_error::kDomain, code, std::move(message));
}

// The one mapping of libcurl's results to the URL error codes.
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
        case CURLE_ABORTED_BY_CALLBACK: return url_error::kCancelled;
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

// An "http://" or "https://" URL (any case) with a host part and without
// blanks or control characters: one that parseUrl would accept as far as the
// scheme and host go. What else libcurl refuses in it fails the transfer as a
// bad URL, as parseUrl would have; this spares a parse per request.
bool isPlainHttpUrl(std::string_view url) {
    std::size_t rest = 0;
    if (equalsIgnoringCase(url.substr(0, 7), "http://"))
        rest = 7;
    else if (equalsIgnoringCase(url.substr(0, 8), "https://"))
        rest = 8;
    else
        return false;
    if (rest == url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#' || url[rest] == '@' ||
        url[rest] == ':')
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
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

std::string trimmed(std::string_view text) {
    std::string out;
    appendHeaderText(out, text);
    return out;
}

// Completions of transfers started before a reset are dropped.
struct Generation {
    std::atomic<std::uint64_t> value{0};
};

struct Transfer {
    HttpTransport::Request request;
    HttpTransport::Completion completion;
    std::uint64_t generation = 0;
    // The origin it counts against (limitConnections only).
    std::string origin;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpTransport::Response response;
    bool oversize = false;
    bool reserved = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    bool cancelled() const { return request.cancelled && request.cancelled->load(std::memory_order_relaxed); }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    auto& body = t->response.body;
    const std::size_t limit = t->request.maxBodyBytes;
    if (!t->reserved) {
        // The body is grown once to its announced length, not from empty.
        t->reserved = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
            body.reserve(std::min(static_cast<std::size_t>(length), limit));
    }
    if (body.size() + n > limit) {
        if (t->request.truncateOversize) {
            body.append(data, limit - std::min(limit, body.size()));
            t->response.truncated = true;
        } else {
            t->oversize = true;
        }
        return 0;  // stops the transfer
    }
    body.append(data, n);
    return n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response starts (a followed redirect or an interim 1xx): keep only the last one's.
        t->response.headers.clear();
        t->response.body.clear();
        t->reserved = false;
        return n;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return n;
    t->response.headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancelled() ? 1 : 0;
}

void deliver(const std::shared_ptr<Generation>& generation, std::uint64_t started,
             std::shared_ptr<const std::atomic<bool>> cancelled, HttpTransport::Completion completion,
             HttpTransport::Response response) {
    if (!completion) return;
    RunLoop::main().post([generation, started, cancelled = std::move(cancelled), completion = std::move(completion),
                          response = std::move(response)]() mutable {
        if (generation->value.load() != started) return;
        if (cancelled && cancelled->load()) return;
        completion(std::move(response));
    });
}

// Notices a host that never runs the main loop: a transfer sent while the
// loop does not start a single run for kLoopWaitWarning gets one line, once
// per process. One thread, started with the first transfer, sleeps until a
// transfer is noted and looks at the loop's run count when the time is up.
class LoopWaitWatch {
public:
    static LoopWaitWatch& shared() {
        static auto* watch = new LoopWaitWatch();  // lives for the process
        return *watch;
    }

    // A transfer was sent (any thread); `turns` counts the loop's runs.
    void note(std::uint64_t (*turns)()) {
        if (warned_.load(std::memory_order_relaxed)) return;
        std::lock_guard lock(mutex_);
        if (armed_) return;
        turns_ = turns;
        if (!started_) {
            started_ = true;
            try {
                std::thread([this] { watch(); }).detach();
            } catch (...) {
                return;  // no thread, no watch: the transfers are not affected
            }
        }
        armed_ = true;
        turnAtNote_ = turns();
        notedAt_ = std::chrono::steady_clock::now();
        cv_.notify_all();
    }

    void setAfter(std::chrono::milliseconds after) {
        std::lock_guard lock(mutex_);
        after_ = after;
        armed_ = false;
        warned_.store(false);
        cv_.notify_all();
    }

private:
    std::uint64_t turns() const { return turns_ ? turns_() : 0; }

    void watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [&] { return armed_; });
            const auto due = notedAt_ + after_;
            if (std::chrono::steady_clock::now() < due) {
                cv_.wait_until(lock, due);
                continue;  // the note or the time may have changed
            }
            armed_ = false;
            if (turns() != turnAtNote_) continue;
            warned_.store(true);
            const auto seconds = std::chrono::duration_cast<std::chrono::milliseconds>(after_).count() / 1000.0;
            char text[64];
            std::snprintf(text, sizeof text, "%g s", seconds);
            lock.unlock();
            log::write(std::string("HTTP transfer waited ") + text +
                       " for the main run loop, which has not run since: run RunLoop::main() (run(), runUntil(), or "
                       "runUntilIdle() when its wake-up descriptor is readable), or no transfer completes");
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::atomic<bool> warned_{false};
    bool started_ = false;
    bool armed_ = false;
    std::uint64_t turnAtNote_ = 0;
    std::chrono::steady_clock::time_point notedAt_;
    std::chrono::milliseconds after_ = HttpTransport::kLoopWaitWarning;
    std::uint64_t (*turns_)() = nullptr;
};

}  // namespace

void appendHeaderText(std::string& out, std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isHeaderSpace(text[b])) ++b;
    while (e > b && isHeaderSpace(text[e - 1])) --e;
    // Copied in runs between the characters that are left out.
    while (b < e) {
        std::size_t run = b;
        while (run < e && text[run] != '\r' && text[run] != '\n' && text[run] != '\0') ++run;
        out.append(text.data() + b, run - b);
        b = run + 1;
    }
}

bool sameHeaderName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name) {
    for (const auto& [n, v] : headers) {
        if (sameHeaderName(n, name)) return v;
    }
    return std::nullopt;
}

std::optional<std::string> HttpTransport::originOf(std::string_view url) {
    auto parts = parseUrl(url);
    if (!parts || !isHttpScheme(parts->scheme) || parts->host.empty()) return std::nullopt;
    return parts->scheme + "://" + parts->host + ":" + std::to_string(parts->port);
}

struct HttpTransport::Impl {
    // Main thread only, like every member below. Tasks posted from other
    // threads reach the transport through `self`, which dies with it.
    std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);
    std::shared_ptr<Generation> generation = std::make_shared<Generation>();
    bool shutDown = false;
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    // Transfers waiting for a place within the connection limits, in the
    // order sent, and the bulk transfers in flight, in all and per origin.
    std::deque<std::unique_ptr<Transfer>> waiting;
    std::size_t bulkInFlight = 0;
    std::unordered_map<std::string, std::size_t> bulkByOrigin;
    // Finished handles, reset to their defaults, for the next transfers (saves
    // setting up a handle per transfer; they hold no connection or session state).
    std::vector<CURL*> idle;
    static constexpr std::size_t kIdleHandles = 16;
    // The sockets in the run loop's set, with what they are watched for. A
    // connection's socket that libcurl stops watching while the connection
    // stays open (kept for the next transfer) stays in the set, parked:
    // taking it out and putting it back for every transfer costs two system
    // calls each time. A parked socket that turns ready (its peer closed the
    // kept connection) leaves the set then, and every connection's socket
    // leaves it before it is closed (onCloseSocket). Other sockets (the
    // resolver's) leave it as soon as libcurl stops watching them, since
    // their closing is not told.
    struct Watch {
        std::uint32_t interest = 0;
        bool parked = false;
    };
    std::unordered_map<curl_socket_t, Watch> watched;
    // The sockets libcurl opened for connections and has not closed yet.
    std::unordered_set<curl_socket_t> connectionSockets;
    // libcurl's own timer, and the next look for cancelled transfers (at most
    // a second apart while one that can be cancelled is in flight).
    std::optional<std::chrono::steady_clock::time_point> curlDue;
    std::optional<std::chrono::steady_clock::time_point> cancelCheckDue;
    static constexpr auto kCancelCheckInterval = std::chrono::seconds(1);

    // The connection cache holds at least this many connections, and grows
    // with the transfers in flight (see sizeCache), so that a burst finds its
    // connections again instead of opening new ones.
    static constexpr long kMinCachedConnections = 16;
    static constexpr long kMaxCachedConnections = 1024;
    long cachedConnections = kMinCachedConnections;

    Impl() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = newMulti();
    }

    ~Impl() { shutdown(); }

    // Releases every handle; transfers in flight get no completion and later
    // ones are dropped. Idempotent.
    void shutdown() {
        if (shutDown) return;
        shutDown = true;
        generation->value.fetch_add(1);
        closeMulti();
        curl_global_cleanup();
    }

    CURLM* newMulti() {
        CURLM* m = curl_multi_init();
        cachedConnections = kMinCachedConnections;
        if (!m) return m;
        curl_multi_setopt(m, CURLMOPT_MAXCONNECTS, cachedConnections);
        curl_multi_setopt(m, CURLMOPT_SOCKETFUNCTION, onSocket);
        curl_multi_setopt(m, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m, CURLMOPT_TIMERFUNCTION, onTimer);
        curl_multi_setopt(m, CURLMOPT_TIMERDATA, this);
        return m;
    }

    // Drops every transfer and kept connection and the run loop's watches.
    void closeMulti() {
        for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
        active.clear();
        waiting.clear();
        bulkInFlight = 0;
        bulkByOrigin.clear();
        releaseIdle();
        if (multi) curl_multi_cleanup(multi);  // closes every kept connection
        multi = nullptr;
        auto& loop = RunLoop::main();
        for (const auto& [fd, watch] : watched) loop.unwatchDescriptor(fd);
        watched.clear();
        connectionSockets.clear();
        curlDue.reset();
        cancelCheckDue.reset();
        loop.setRealTimeDeadline(std::nullopt, nullptr);
    }

    void reset() {
        generation->value.fetch_add(1);
        if (shutDown) return;
        closeMulti();
        multi = newMulti();
    }

    // libcurl asks for a socket to be watched, changed or forgotten.
    static int onSocket(CURL*, curl_socket_t fd, int what, void* user, void*) {
        auto* self = static_cast<Impl*>(user);
        auto found = self->watched.find(fd);
        if (what == CURL_POLL_REMOVE) {
            if (found == self->watched.end()) return 0;
            if (self->connectionSockets.count(fd) != 0)
                found->second.parked = true;
            else
                self->unwatch(found);
            return 0;
        }
        std::uint32_t interest = 0;
        if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) interest |= RunLoop::kReadable;
        if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) interest |= RunLoop::kWritable;
        if (found != self->watched.end() && found->second.interest == interest) {
            found->second.parked = false;
            return 0;
        }
        if (!RunLoop::main().watchDescriptor(fd, interest,
                                             [self, fd](std::uint32_t ready) { self->onReady(fd, ready); }))
            return -1;
        self->watched[fd] = Watch{interest, false};
        return 0;
    }

    void unwatch(std::unordered_map<curl_socket_t, Watch>::iterator watch) {
        RunLoop::main().unwatchDescriptor(watch->first);
        watched.erase(watch);
    }

    // libcurl opens a connection's socket (as it would itself); it is noted
    // (see `watched`), and libcurl closes it through onCloseSocket.
    static curl_socket_t onOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
        const curl_socket_t fd = ::socket(address->family, address->socktype, address->protocol);
        if (fd != CURL_SOCKET_BAD && purpose == CURLSOCKTYPE_IPCXN)
            static_cast<Impl*>(user)->connectionSockets.insert(fd);
        return fd;
    }

    // libcurl closes a connection's socket: it leaves the loop's set first.
    static int onCloseSocket(void* user, curl_socket_t fd) {
        auto* self = static_cast<Impl*>(user);
        self->connectionSockets.erase(fd);
        if (auto found = self->watched.find(fd); found != self->watched.end()) self->unwatch(found);
        return ::close(fd);
    }

    // libcurl's timer: -1 stops it, else it is due in `ms` (0: at the loop's
    // next turn, never inside the call that set it).
    static int onTimer(CURLM*, long ms, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (ms < 0)
            self->curlDue.reset();
        else
            self->curlDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        self->armDeadline();
        return 0;
    }

    void armDeadline() {
        auto due = curlDue;
        if (cancelCheckDue && (!due || *cancelCheckDue < *due)) due = cancelCheckDue;
        RunLoop::main().setRealTimeDeadline(due, [this] { onDeadline(); });
    }

    void onReady(curl_socket_t fd, std::uint32_t ready) {
        if (auto found = watched.find(fd); found != watched.end() && found->second.parked) {
            unwatch(found);  // libcurl looks at a kept connection again before it reuses it
            return;
        }
        int mask = 0;
        if (ready & RunLoop::kReadable) mask |= CURL_CSELECT_IN;
        if (ready & RunLoop::kWritable) mask |= CURL_CSELECT_OUT;
        if (ready & RunLoop::kFailed) mask |= CURL_CSELECT_ERR;
        int running = 0;
        curl_multi_socket_action(multi, fd, mask, &running);
        collect();
    }

    void onDeadline() {
        const auto now = std::chrono::steady_clock::now();
        if (curlDue && *curlDue <= now) {
            curlDue.reset();
            int running = 0;
            curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        if (cancelCheckDue && *cancelCheckDue <= now) {
            cancelCheckDue.reset();
            dropCancelled();
        }
        collect();
    }

    // A cancelled transfer stops here, within a second, even when its peer
    // is silent (libcurl would not look at it before its time-out).
    void dropCancelled() {
        bool cancellable = false;
        for (auto it = active.begin(); it != active.end();) {
            if (it->second->cancelled()) {
                curl_multi_remove_handle(multi, it->first);
                auto transfer = std::move(it->second);
                it = active.erase(it);
                release(*transfer);
                recycle(*transfer);
                continue;
            }
            cancellable = cancellable || it->second->request.cancelled;
            ++it;
        }
        for (auto it = waiting.begin(); it != waiting.end();) {
            if ((*it)->cancelled()) {
                it = waiting.erase(it);
                continue;
            }
            cancellable = cancellable || (*it)->request.cancelled;
            ++it;
        }
        if (cancellable) cancelCheckDue = std::chrono::steady_clock::now() + kCancelCheckInterval;
        startWaiting();
    }

    // A bulk transfer leaves its place.
    void release(const Transfer& t) {
        if (!t.request.limitConnections) return;
        --bulkInFlight;
        auto it = bulkByOrigin.find(t.origin);
        if (it != bulkByOrigin.end() && --it->second == 0) bulkByOrigin.erase(it);
    }

    bool hasPlace(const Transfer& t) const {
        if (active.size() >= HttpTransport::kMaxInFlight) return false;
        if (!t.request.limitConnections) return true;
        if (bulkInFlight >= HttpTransport::kBulkInFlight) return false;
        auto it = bulkByOrigin.find(t.origin);
        return it == bulkByOrigin.end() || it->second < HttpTransport::kBulkPerOrigin;
    }

    // Starts waiting transfers that have a place now, in order; cancelled
    // ones and those of an earlier generation go without a transfer.
    void startWaiting() {
        for (auto it = waiting.begin(); it != waiting.end() && active.size() < HttpTransport::kMaxInFlight;) {
            Transfer& t = **it;
            if (t.cancelled() || t.generation != generation->value.load()) {
                it = waiting.erase(it);
                continue;
            }
            if (!hasPlace(t)) {
                ++it;
                continue;
            }
            auto owned = std::move(*it);
            it = waiting.erase(it);
            begin(std::move(owned));
        }
    }

    // Finished transfers leave the multi handle and are delivered; then the
    // deadline follows libcurl's timer and the cancel checks.
    void collect() {
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            auto it = active.find(easy);
            if (it == active.end()) continue;
            curl_multi_remove_handle(multi, easy);
            auto transfer = std::move(it->second);
            active.erase(it);
            release(*transfer);
            finish(std::move(transfer), result);
        }
        if (!waiting.empty()) startWaiting();
        if (active.empty() && waiting.empty()) cancelCheckDue.reset();
        armDeadline();
    }

    // Sizes the connection cache for the transfers in flight (the most seen
    // so far; it never shrinks below that).
    void sizeCache() {
        const auto inFlight = std::min(static_cast<long>(active.size()), kMaxCachedConnections);
        if (inFlight <= cachedConnections) return;
        cachedConnections = inFlight;
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, cachedConnections);
    }

    void releaseIdle() {
        for (CURL* easy : idle) curl_easy_cleanup(easy);
        idle.clear();
    }

    void recycle(Transfer& t) {
        CURL* easy = std::exchange(t.easy, nullptr);
        if (!easy) return;
        if (!shutDown &&
            idle.size() < std::max<std::size_t>(kIdleHandles, static_cast<std::size_t>(cachedConnections))) {
            curl_easy_reset(easy);
            idle.push_back(easy);
        } else {
            curl_easy_cleanup(easy);
        }
    }

    // Starts the transfer when it has a place within the connection limits,
    // else queues it.
    void start(std::unique_ptr<Transfer> t) {
        if (shutDown || !multi || t->generation != generation->value.load()) return;
        if (t->request.limitConnections) t->origin = HttpTransport::originOf(t->request.url).value_or(t->request.url);
        if (waiting.empty() && hasPlace(*t)) {
            begin(std::move(t));
            return;
        }
        if (t->request.cancelled && !cancelCheckDue) {
            cancelCheckDue = std::chrono::steady_clock::now() + kCancelCheckInterval;
            armDeadline();
        }
        waiting.push_back(std::move(t));
        startWaiting();
    }

    // The one place where a transfer's libcurl options are set.
    void begin(std::unique_ptr<Transfer> t) {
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
        curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        if (rq.maxRedirects > 0) {
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(rq.maxRedirects));
        } else {
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        }
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        if (!rq.truncateOversize)
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(rq.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
        if (rq.cancelled) {
            curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
            curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        }

        double timeout = rq.timeoutSeconds;
        if (!std::isfinite(timeout) || timeout <= 0) timeout = HttpTransport::kDefaultTimeoutSeconds;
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

        setHeaders(*t);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            fail(*t, urlError(url_error::kUnknown, "cannot start the transfer"));
            return;
        }
        const bool cancellable = static_cast<bool>(rq.cancelled);
        if (t->request.limitConnections) {
            ++bulkInFlight;
            ++bulkByOrigin[t->origin];
        }
        active.emplace(e, std::move(t));
        sizeCache();
        if (cancellable && !cancelCheckDue) {
            cancelCheckDue = std::chrono::steady_clock::now() + kCancelCheckInterval;
            armDeadline();
        }
    }

    static void setHeaders(Transfer& t) {
        bool expectGiven = false;
        std::string line;
        for (const auto& [name, value] : t.request.headers) {
            line.clear();
            appendHeaderText(line, name);
            if (line.empty()) continue;
            if (sameHeaderName(line, "Expect")) expectGiven = true;
            const std::size_t nameLength = line.size();
            line += ": ";
            appendHeaderText(line, value);
            // "Name;" is how libcurl sends a field with an empty value.
            if (line.size() == nameLength + 2) line.replace(nameLength, 2, ";");
            t.headerList = curl_slist_append(t.headerList, line.c_str());
        }
        if (!expectGiven) t.headerList = curl_slist_append(t.headerList, "Expect:");
        curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headerList);
    }

    void fail(Transfer& t, Error error) {
        error.userInfo[error_key::kFailingURL] = t.request.url;
        t.response.error = std::move(error);
        deliver(generation, t.generation, std::move(t.request.cancelled), std::move(t.completion),
                std::move(t.response));
        recycle(t);
    }

    // A reply whose preparation (parsing) is asked for and that is larger
    // than this is prepared on the background queue, so that the main
    // thread goes on meanwhile; a smaller one is prepared here, where the two
    // hand-offs would cost more than the work.
    static constexpr std::size_t kPrepareOffLoopBytes = 64 * 1024;

    void finish(std::unique_ptr<Transfer> t, CURLcode result) {
        auto& response = t->response;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        response.statusCode = status;
        char* effective = nullptr;
        curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
        response.url = effective ? effective : t->request.url;
        curl_off_t length = -1;
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            response.contentLength = length;
        if (t->request.maxRedirects == 0) {
            char* location = nullptr;
            if (curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
                response.redirectURL = location;
        }

        std::optional<Error> error;
        if (t->oversize || result == CURLE_FILESIZE_EXCEEDED) {
            error = urlError(url_error::kDataLengthExceedsMaximum, "reply larger than the size bound");
            response.body.clear();
        } else if (result == CURLE_WRITE_ERROR && response.truncated) {
            // Cut at the bound as asked: a complete transfer.
        } else if (result != CURLE_OK) {
            error = urlError(urlErrorCode(result), t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result));
        }
        recycle(*t);
        if (error) {
            error->userInfo[error_key::kFailingURL] = response.url;
            response.error = std::move(error);
        } else if (t->request.prepare && response.body.size() > kPrepareOffLoopBytes) {
            BackgroundQueue::shared().post([generation = generation, t = std::shared_ptr<Transfer>(std::move(t))] {
                t->request.prepare(t->response);
                deliver(generation, t->generation, std::move(t->request.cancelled), std::move(t->completion),
                        std::move(t->response));
            });
            return;
        } else if (t->request.prepare) {
            t->request.prepare(response);
        }
        deliver(generation, t->generation, std::move(t->request.cancelled), std::move(t->completion),
                std::move(response));
    }
};

namespace {
std::atomic<HttpTransport*>& sharedMade() {
    static std::atomic<HttpTransport*> transport{nullptr};
    return transport;
}
}  // namespace

HttpTransport& HttpTransport::shared() {
    // Lives for the process, and so do its handles: nothing of it runs at
    // exit (an exit handler would meet the run loop, the services and
    // libcurl's TLS library in whatever state their own teardown left them).
    // The system closes its connections with the process.
    static HttpTransport* transport = [] {
        auto* created = new HttpTransport();
        sharedMade().store(created);
        return created;
    }();
    return *transport;
}

HttpTransport::HttpTransport() : impl_(std::make_unique<Impl>()) {}

HttpTransport::~HttpTransport() = default;

void HttpTransport::send(Request request, Completion completion) {
    std::optional<Error> early;
    if (!isMethodToken(request.method)) {
        early = urlError(url_error::kUnknown, "invalid HTTP method");
    } else if (!isPlainHttpUrl(request.url)) {
        auto parts = parseUrl(request.url);
        if (parts && !isHttpScheme(parts->scheme)) {
            early = urlError(url_error::kUnsupportedURL, "only http and https URLs are loaded");
        } else if (!parts || parts->host.empty()) {
            early = urlError(url_error::kBadURL, "unparsable URL");
        }
    }
    if (early) {
        early->userInfo[error_key::kFailingURL] = request.url;
        Response response;
        response.error = std::move(early);
        deliver(impl_->generation, impl_->generation->value.load(), std::move(request.cancelled),
                std::move(completion), std::move(response));
        return;
    }
    LoopWaitWatch::shared().note(&HttpTransport::mainLoopTurns);
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    transfer->generation = impl_->generation->value.load();
    if (RunLoop::isMainThread()) {
        // Added to the multi handle only: libcurl's timer starts the transfer
        // at the loop's next turn.
        impl_->start(std::move(transfer));
        return;
    }
    std::shared_ptr<Transfer> pending(std::move(transfer));
    RunLoop::main().post([self = std::weak_ptr<Impl*>(impl_->self), t = std::move(pending)] {
        auto impl = self.lock();
        if (!impl) return;
        // The task owns the transfer until it starts; it moves into a handle of its own.
        auto owned = std::make_unique<Transfer>();
        std::swap(owned->request, t->request);
        std::swap(owned->completion, t->completion);
        owned->generation = t->generation;
        (*impl)->start(std::move(owned));
    });
}

HttpTransport* HttpTransport::sharedIfMade() {
    return sharedMade().load();
}

void HttpTransport::abandonTransfers() {
    impl_->reset();
}

std::uint64_t HttpTransport::mainLoopTurns() {
    return RunLoop::main().turns();
}

void HttpTransport::setLoopWaitWarning(std::chrono::milliseconds after) {
    LoopWaitWatch::shared().setAfter(after);
}

std::pair<std::size_t, std::size_t> HttpTransport::transfersInFlightAndWaiting() const {
    return {impl_->active.size(), impl_->waiting.size()};
}

}  // namespace velotra::platform
