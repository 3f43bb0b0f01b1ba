#include <velotra/platform/Net/HttpTransport.h>

#include <velotra/platform/RunLoop/RunLoop.h>

#include <curl/curl.h>

#include <poll.h>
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
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <set>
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

// Methods whose request may be sent twice with the effect of once.
bool isIdempotent(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" || method == "OPTIONS" ||
           method == "TRACE";
}

// "scheme://host:port" of a plain http(s) URL (see isPlainHttpUrl) as
// HttpTransport::originOf writes it, read without a parse; nil when the
// authority holds anything but a name or address and digits of a port.
std::optional<std::string> plainOrigin(std::string_view url) {
    const std::size_t rest = url[4] == ':' ? 7 : 8;
    std::string_view authority = url.substr(rest, url.find_first_of("/?#", rest) - rest);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    const std::size_t close = authority.find(']');
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty() || host.find('%') != std::string_view::npos || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const bool secure = rest == 8;
    long number = port.empty() ? (secure ? 443 : 80) : std::strtol(std::string(port).c_str(), nullptr, 10);
    std::string origin = secure ? "https://" : "http://";
    for (char c : host) origin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    origin += ':';
    origin += std::to_string(number);
    return origin;
}

// The origin a transfer counts against (its URL when none can be read).
std::string originKey(const std::string& url) {
    std::optional<std::string> origin =
        isPlainHttpUrl(url) ? plainOrigin(url) : std::optional<std::string>();
    if (!origin) origin = HttpTransport::originOf(url);
    return origin ? std::move(*origin) : url;
}

// The host name of an origin that a transfer looks up first; nil for a
// numeric address (IPv6 in brackets, or digits and dots).
std::optional<std::string> hostToLookUp(std::string_view origin) {
    const auto start = origin.find("://");
    const auto end = origin.rfind(':');
    if (start == std::string_view::npos || end == std::string_view::npos || end <= start + 3) return std::nullopt;
    const std::string_view host = origin.substr(start + 3, end - start - 3);
    if (host.front() == '[' ||
        std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
        return std::nullopt;
    return std::string(host);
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

struct Transfer;
using TransferList = std::list<std::unique_ptr<Transfer>>;
using Steady = std::chrono::steady_clock;
// Waiting transfers by the end of their time-out.
using Expiries = std::multimap<Steady::time_point, Transfer*>;

struct Name;

// The transfers of one origin and kind (bulk or not) that wait for a place,
// and how many of that kind are in flight to it.
struct Lane {
    std::string origin;
    bool bulk = false;
    // The host name transfers look up first; null for a numeric address.
    Name* name = nullptr;
    std::size_t inFlight = 0;
    TransferList waiting;
    // The head's sequence, while the lane is in the transport's ready set.
    std::optional<std::uint64_t> readyAt;
    // In its name's list of lanes that wait for a lookup to end.
    bool gated = false;
};

// A host name: its lookups in flight (transfers that have not yet opened or
// reused a connection) and, after a transfer gave up while its lookup ran,
// until when that lookup is taken to go on (it runs on, detached).
struct Name {
    std::size_t lookups = 0;
    Steady::time_point heldUntil{};
    std::size_t lanes = 0;
    std::vector<Lane*> gated;
};

struct Transfer {
    HttpTransport::Request request;
    HttpTransport::Completion completion;
    std::uint64_t generation = 0;
    // The transport's Impl (the socket and pre-request callbacks reach it through the transfer).
    void* owner = nullptr;
    // When its time-out ends, counted from send().
    Steady::time_point deadline;
    // Order of starts, for waiting transfers of different lanes.
    std::uint64_t sequence = 0;
    // Its lane; null for the kit's own service calls, which take no place of an origin.
    Lane* lane = nullptr;
    // Where it waits, while it waits.
    TransferList* queue = nullptr;
    TransferList::iterator place;
    std::optional<Expiries::iterator> expiry;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpTransport::Response response;
    bool oversize = false;
    bool reserved = false;
    // Counts as a lookup of its lane's name.
    bool resolving = false;
    // The request went out (at least once) and no byte of a reply came since.
    bool sent = false;
    bool replied = false;
    // libcurl was about to send a request that may have reached the server again.
    bool resendRefused = false;
    bool retried = false;
    // The last byte received, or the start (bulk transfers give their place
    // back when nothing arrives for a while).
    Steady::time_point lastByte;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    bool cancelled() const { return request.cancelled && request.cancelled->load(std::memory_order_relaxed); }

    // A byte of a reply arrived.
    void received() {
        replied = true;
        if (request.limitConnections) lastByte = Steady::now();
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t->received();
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
    t->received();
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
    // Transfers waiting for a place. The kit's own service calls wait only
    // while kMaxInFlight are in flight, in the order sent, and start before
    // any other. The others wait in their lane (origin and kind), in the order
    // sent; a lane whose head may start as soon as a place of the process
    // frees is in `ready` (bulk lanes apart, as they also wait for
    // kBulkInFlight), by its head's sequence, so that a start, a send or an
    // event costs the same however many wait.
    TransferList serviceWaiting;
    std::unordered_map<std::string, Lane> lanes[2];
    std::set<std::pair<std::uint64_t, Lane*>> ready[2];
    std::unordered_map<std::string, Name> names;
    Expiries expiries;
    std::size_t waitingCount = 0;
    std::size_t bulkInFlight = 0;
    std::uint64_t nextSequence = 0;
    // Finished handles, reset to their defaults, for the next transfers (saves
    // setting up a handle per transfer; they hold no connection or session state).
    std::vector<CURL*> idle;
    static constexpr std::size_t kIdleHandles = 16;
    // The sockets in the run loop's set, with what they are watched for. A
    // connection's socket that libcurl stops watching while the connection
    // stays open (kept for the next transfer) stays in the set, parked:
    // taking it out and putting it back for every transfer costs two system
    // calls each time. A parked socket that turns ready (its peer closed the
    // kept connection, or sent something nobody asked for) is shut down and
    // leaves the set then, so libcurl finds the connection dead and never
    // reuses it; every connection's socket leaves the set before it is
    // closed (onCloseSocket). Other sockets (the resolver's) leave it as soon
    // as libcurl stops watching them, since their closing is not told.
    struct Watch {
        std::uint32_t interest = 0;
        bool parked = false;
    };
    std::unordered_map<curl_socket_t, Watch> watched;
    // The sockets libcurl opened for connections and has not closed yet.
    std::unordered_set<curl_socket_t> connectionSockets;
    // libcurl's own timer, and the next sweep (cancelled transfers, bulk
    // transfers that receive nothing, lookups taken to have ended; at most
    // kSweepInterval apart while one of them may be due).
    std::optional<Steady::time_point> curlDue;
    std::optional<Steady::time_point> sweepDue;
    static constexpr auto kSweepInterval = std::chrono::seconds(1);
    std::chrono::milliseconds bulkStall = HttpTransport::kBulkStallTimeout;
    // The transport is driving libcurl or handing out what finished (a socket
    // or deadline of the loop's turn, or a start inside send()): libcurl's
    // timer changes are armed once, when that ends (collect), and a send()
    // meanwhile (from libcurl's callbacks or a reply's preparation) only adds
    // its transfer.
    bool busy = false;
    struct BusyScope {
        explicit BusyScope(Impl& impl) : impl(impl), was(std::exchange(impl.busy, true)) {}
        ~BusyScope() { impl.busy = was; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        Impl& impl;
        bool was;
    };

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
        expiries.clear();
        serviceWaiting.clear();
        for (auto& set : ready) set.clear();
        for (auto& byOrigin : lanes) byOrigin.clear();
        names.clear();
        waitingCount = 0;
        bulkInFlight = 0;
        releaseIdle();
        if (multi) curl_multi_cleanup(multi);  // closes every kept connection
        multi = nullptr;
        auto& loop = RunLoop::main();
        for (const auto& [fd, watch] : watched) loop.unwatchDescriptor(fd);
        watched.clear();
        connectionSockets.clear();
        curlDue.reset();
        sweepDue.reset();
        loop.setRealTimeDeadline(std::nullopt, nullptr);
    }

    void reset() {
        generation->value.fetch_add(1);
        if (shutDown) return;
        closeMulti();
        multi = newMulti();
        bulkStall = HttpTransport::kBulkStallTimeout;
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
    // (see `watched`), and libcurl closes it through onCloseSocket. The
    // transfer's name has been looked up.
    static curl_socket_t onOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
        auto* t = static_cast<Transfer*>(user);
        auto* self = static_cast<Impl*>(t->owner);
        self->lookedUp(*t);
        const curl_socket_t fd = ::socket(address->family, address->socktype, address->protocol);
        if (fd != CURL_SOCKET_BAD && purpose == CURLSOCKTYPE_IPCXN) self->connectionSockets.insert(fd);
        return fd;
    }

    // libcurl closes a connection's socket: it leaves the loop's set first.
    static int onCloseSocket(void* user, curl_socket_t fd) {
        auto* self = static_cast<Impl*>(user);
        self->connectionSockets.erase(fd);
        if (auto found = self->watched.find(fd); found != self->watched.end()) self->unwatch(found);
        return ::close(fd);
    }

    // libcurl is about to send the request on a connection (new or kept). A
    // request that is not idempotent and went out before without a byte of
    // reply since (libcurl sends it again when a kept connection closes with
    // no reply) may have reached the server: it is not sent again.
    static int onPrerequest(void* user, char*, char*, int, int) {
        auto* t = static_cast<Transfer*>(user);
        static_cast<Impl*>(t->owner)->lookedUp(*t);
        if (t->sent && !t->replied && !isIdempotent(t->request.method)) {
            t->resendRefused = true;
            return CURL_PREREQFUNC_ABORT;
        }
        t->sent = true;
        t->replied = false;
        return CURL_PREREQFUNC_OK;
    }

    // libcurl's timer: -1 stops it, else it is due in `ms` (0: at the loop's
    // next turn, or before send() returns when it starts its transfer; never
    // inside the call that set it).
    static int onTimer(CURLM*, long ms, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (ms < 0)
            self->curlDue.reset();
        else
            self->curlDue = Steady::now() + std::chrono::milliseconds(ms);
        if (!self->busy) self->armDeadline();
        return 0;
    }

    void armDeadline() {
        auto due = curlDue;
        if (sweepDue && (!due || *sweepDue < *due)) due = sweepDue;
        if (!expiries.empty() && (!due || expiries.begin()->first < *due)) due = expiries.begin()->first;
        RunLoop::main().setRealTimeDeadline(due, [this] { onDeadline(); });
    }

    void scheduleSweep() {
        if (sweepDue) return;
        sweepDue = Steady::now() + std::min<Steady::duration>(kSweepInterval, bulkStall);
        armDeadline();
    }

    // A parked socket turned ready. Whatever a kept connection receives
    // while idle answers no request of ours: libcurl's look before reuse
    // finds it shut.
    void dropParked(std::unordered_map<curl_socket_t, Watch>::iterator found) {
        ::shutdown(found->first, SHUT_RDWR);
        unwatch(found);
    }

    // Asks the system once, without waiting, which parked sockets turned
    // ready for what they were watched for, and drops those, as the loop's
    // turn does before libcurl looks for a connection to reuse.
    void dropReadyParked() {
        std::vector<pollfd> parked;
        for (const auto& [fd, watch] : watched) {
            if (!watch.parked) continue;
            const short events = static_cast<short>(((watch.interest & RunLoop::kReadable) ? POLLIN : 0) |
                                                    ((watch.interest & RunLoop::kWritable) ? POLLOUT : 0));
            parked.push_back({fd, events, 0});
        }
        if (parked.empty() || ::poll(parked.data(), parked.size(), 0) <= 0) return;
        for (const pollfd& p : parked)
            if (p.revents != 0) dropParked(watched.find(p.fd));
    }

    // A transfer sent on the main thread. Sent between runs of the loop (from
    // a host's own event) and free to start now, it starts here, as libcurl's
    // zero timer would have started it at the next turn: the host is not woken
    // for it, and its request is on its way when send() returns. Sent inside a
    // run (a task, a completion, a handler) or while the transport is busy, it
    // is only added, and starts at the run's idle point as before.
    void sendOnMain(std::unique_ptr<Transfer> t) {
        if (busy || RunLoop::main().isRunning()) {
            start(std::move(t));
            return;
        }
        BusyScope scope(*this);
        const std::size_t before = active.size();
        start(std::move(t));
        if (active.size() == before) return;  // waits for a place, or failed
        if (curlDue && *curlDue <= Steady::now()) {
            curlDue.reset();
            dropReadyParked();
            int running = 0;
            curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        collect();
    }

    void onReady(curl_socket_t fd, std::uint32_t ready) {
        if (auto found = watched.find(fd); found != watched.end() && found->second.parked) {
            dropParked(found);
            return;
        }
        BusyScope scope(*this);
        int mask = 0;
        if (ready & RunLoop::kReadable) mask |= CURL_CSELECT_IN;
        if (ready & RunLoop::kWritable) mask |= CURL_CSELECT_OUT;
        if (ready & RunLoop::kFailed) mask |= CURL_CSELECT_ERR;
        int running = 0;
        curl_multi_socket_action(multi, fd, mask, &running);
        collect();
    }

    void onDeadline() {
        BusyScope scope(*this);
        const auto now = Steady::now();
        if (curlDue && *curlDue <= now) {
            curlDue.reset();
            int running = 0;
            curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        while (!expiries.empty() && expiries.begin()->first <= now) {
            Transfer& t = *expiries.begin()->second;
            Lane* lane = t.lane;
            auto owned = unqueue(t);
            fail(*owned, urlError(url_error::kTimedOut, "the request timed out before a connection was free"));
            if (lane) settle(*lane);
        }
        if (sweepDue && *sweepDue <= now) {
            sweepDue.reset();
            sweep(now);
        }
        collect();
    }

    // A cancelled transfer stops here, within a second, even when its peer
    // is silent (libcurl would not look at it before its time-out); so does a
    // bulk transfer that received nothing for bulkStall. Lookups taken to
    // have ended free their names.
    void sweep(Steady::time_point now) {
        bool again = false;
        for (auto it = active.begin(); it != active.end();) {
            Transfer& t = *it->second;
            const bool stalled = t.request.limitConnections && now - t.lastByte >= bulkStall;
            if (t.cancelled() || stalled) {
                curl_multi_remove_handle(multi, it->first);
                auto transfer = std::move(it->second);
                it = active.erase(it);
                release(*transfer, true);
                if (stalled && !transfer->cancelled())
                    fail(*transfer, urlError(url_error::kTimedOut, "no data from the server for a while"));
                else
                    recycle(*transfer);
                continue;
            }
            again = again || t.request.cancelled || t.request.limitConnections;
            ++it;
        }
        auto dropCancelled = [&](TransferList& list) {
            for (auto it = list.begin(); it != list.end();) {
                Transfer& t = **it;
                ++it;
                if (t.cancelled()) unqueue(t);
            }
        };
        dropCancelled(serviceWaiting);
        for (auto& byOrigin : lanes) {
            for (auto it = byOrigin.begin(); it != byOrigin.end();) {
                Lane& lane = it->second;
                ++it;  // settle may erase the lane
                dropCancelled(lane.waiting);
                settle(lane);
            }
        }
        for (auto it = names.begin(); it != names.end();) {
            Name& name = it->second;
            if (name.lookups == 0 && name.heldUntil <= now) {
                if (!name.gated.empty()) openName(name);
                if (name.lanes == 0) {
                    it = names.erase(it);
                    continue;
                }
            }
            again = again || name.heldUntil > now;
            ++it;
        }
        if (again || waitingCount > 0) scheduleSweep();
        startWaiting();
    }

    // A transfer leaves its place (and its lookup, which may run on).
    void release(Transfer& t, bool lookupAbandoned) {
        if (t.request.limitConnections) --bulkInFlight;
        Lane* lane = std::exchange(t.lane, nullptr);
        if (!lane) return;
        --lane->inFlight;
        Name* name = t.resolving ? lane->name : nullptr;
        settle(*lane);  // before the name opens, which may settle (and drop) the lane again
        if (!name) return;
        t.resolving = false;
        --name->lookups;
        if (lookupAbandoned) {
            name->heldUntil = Steady::now() + HttpTransport::kAbandonedLookupHold;
            scheduleSweep();
        }
        if (nameOpen(*name)) openName(*name);
    }

    // The transfer opened or reused a connection: its name's lookup ended.
    void lookedUp(Transfer& t) {
        if (!t.resolving) return;
        t.resolving = false;
        Name& name = *t.lane->name;
        --name.lookups;
        if (nameOpen(name)) openName(name);
    }

    static bool nameOpen(const Name& name) {
        return name.lookups + (name.heldUntil > Steady::now() ? 1 : 0) < HttpTransport::kLookupsPerName;
    }

    // Lanes that waited for the name's lookups look again.
    void openName(Name& name) {
        auto gated = std::move(name.gated);
        name.gated.clear();
        for (Lane* lane : gated) {
            lane->gated = false;
            settle(*lane);
        }
    }

    // Puts the lane where it belongs after a change: in `ready` when its head
    // may start once a place of the process frees, in its name's gated list
    // when a lookup holds it, or out of the map when nothing is left of it.
    // The lane may be gone when this returns.
    void settle(Lane& lane) {
        auto& readySet = ready[lane.bulk ? 1 : 0];
        if (lane.readyAt) {
            readySet.erase({*lane.readyAt, &lane});
            lane.readyAt.reset();
        }
        if (lane.waiting.empty()) {
            if (lane.inFlight == 0 && !lane.gated) {
                if (lane.name) --lane.name->lanes;
                auto& byOrigin = lanes[lane.bulk ? 1 : 0];
                byOrigin.erase(byOrigin.find(lane.origin));
            }
            return;
        }
        if (lane.inFlight >= HttpTransport::kPerOrigin) return;
        if (lane.name && !nameOpen(*lane.name)) {
            if (!lane.gated) {
                lane.gated = true;
                lane.name->gated.push_back(&lane);
            }
            return;
        }
        lane.readyAt = lane.waiting.front()->sequence;
        readySet.emplace(*lane.readyAt, &lane);
    }

    Lane& laneFor(const Transfer& t) {
        const bool bulk = t.request.limitConnections;
        auto origin = originKey(t.request.url);
        auto [it, made] = lanes[bulk ? 1 : 0].try_emplace(origin);
        Lane& lane = it->second;
        if (made) {
            lane.origin = std::move(origin);
            lane.bulk = bulk;
            if (auto host = hostToLookUp(lane.origin)) {
                Name& name = names[*host];
                ++name.lanes;
                lane.name = &name;
            }
        }
        return lane;
    }

    // Takes a waiting transfer out of its queue.
    std::unique_ptr<Transfer> unqueue(Transfer& t) {
        auto owned = std::move(*t.place);
        t.queue->erase(t.place);
        t.queue = nullptr;
        if (t.expiry) {
            expiries.erase(*t.expiry);
            t.expiry.reset();
        }
        --waitingCount;
        return owned;
    }

    void enqueue(std::unique_ptr<Transfer> t) {
        Transfer& ref = *t;
        TransferList& queue = ref.lane ? ref.lane->waiting : serviceWaiting;
        const bool wasEmpty = queue.empty();
        queue.push_back(std::move(t));
        ref.queue = &queue;
        ref.place = std::prev(queue.end());
        ref.expiry = expiries.emplace_hint(expiries.end(), ref.deadline, &ref);
        ++waitingCount;
        if (ref.lane && wasEmpty) settle(*ref.lane);
        if (ref.expiry == expiries.begin()) armDeadline();
        if (ref.request.cancelled || ref.lane) scheduleSweep();
    }

    // Starts waiting transfers while places are free: the kit's own calls
    // first, then the lane whose head was sent first. Cancelled ones and
    // those of an earlier generation go without a transfer.
    void startWaiting() {
        while (active.size() < HttpTransport::kMaxInFlight) {
            Lane* lane = nullptr;
            Transfer* next = nullptr;
            if (!serviceWaiting.empty()) {
                next = serviceWaiting.front().get();
            } else {
                const bool bulkMay = bulkInFlight < HttpTransport::kBulkInFlight && !ready[1].empty();
                if (!ready[0].empty() && (!bulkMay || ready[0].begin()->first < ready[1].begin()->first))
                    lane = ready[0].begin()->second;
                else if (bulkMay)
                    lane = ready[1].begin()->second;
                else
                    return;
                next = lane->waiting.front().get();
            }
            auto t = unqueue(*next);
            if (!t->cancelled() && t->generation == generation->value.load()) begin(std::move(t));
            if (lane) settle(*lane);
        }
    }

    // Finished transfers leave the multi handle and are delivered (or sent
    // once more); then the deadline follows libcurl's timer and the sweep.
    void collect() {
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            auto it = active.find(easy);
            if (it == active.end()) continue;
            curl_multi_remove_handle(multi, easy);
            if (sendAgain(*it->second, result)) continue;
            auto transfer = std::move(it->second);
            active.erase(it);
            release(*transfer, result != CURLE_COULDNT_RESOLVE_HOST);
            finish(std::move(transfer), result);
        }
        startWaiting();
        if (active.empty() && waitingCount == 0) sweepDue.reset();
        armDeadline();
    }

    // An idempotent request that failed on a kept connection before any byte
    // of its reply (the peer closed or reset it as the request went out) is
    // sent once more, on a new connection.
    bool sendAgain(Transfer& t, CURLcode result) {
        if (t.retried || t.replied || t.cancelled() || !isIdempotent(t.request.method)) return false;
        if (result != CURLE_SEND_ERROR && result != CURLE_RECV_ERROR && result != CURLE_GOT_NOTHING) return false;
        long connects = -1;
        if (curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK || connects != 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Steady::now()).count();
        if (left <= 0) return false;
        t.retried = true;
        t.sent = false;
        t.response = HttpTransport::Response();
        t.reserved = false;
        t.errorBuffer[0] = '\0';
        curl_easy_setopt(t.easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        return curl_multi_add_handle(multi, t.easy) == CURLM_OK;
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
        t->owner = this;
        t->sequence = nextSequence++;
        Lane* lane = t->request.serviceCall ? nullptr : &laneFor(*t);
        t->lane = lane;
        if (mayBegin(*t)) {
            begin(std::move(t));
            if (lane) settle(*lane);  // drops a lane made for a transfer that did not start
            return;
        }
        enqueue(std::move(t));
    }

    // Nothing waits ahead of it and it has a place.
    bool mayBegin(const Transfer& t) const {
        if (active.size() >= HttpTransport::kMaxInFlight) return false;
        const Lane* lane = t.lane;
        if (!lane) return serviceWaiting.empty();
        if (!lane->waiting.empty() || lane->inFlight >= HttpTransport::kPerOrigin) return false;
        if (lane->name && !nameOpen(*lane->name)) return false;
        return !lane->bulk || bulkInFlight < HttpTransport::kBulkInFlight;
    }

    // The one place where a transfer's libcurl options are set.
    void begin(std::unique_ptr<Transfer> t) {
        const auto now = Steady::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t->deadline - now).count();
        if (left <= 0) {
            fail(*t, urlError(url_error::kTimedOut, "the request timed out before a connection was free"));
            return;
        }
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
        // A transfer that ends while its name is looked up lets the lookup's
        // thread run on, detached, instead of waiting for it here (a
        // resolver that does not answer holds it for up to its own time-out).
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        if (!rq.truncateOversize)
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(rq.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, t.get());
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, onPrerequest);
        curl_easy_setopt(e, CURLOPT_PREREQDATA, t.get());
        if (rq.cancelled) {
            curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
            curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        }
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left));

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
        if (rq.limitConnections) {
            ++bulkInFlight;
            t->lastByte = now;
        }
        if (Lane* lane = t->lane) {
            ++lane->inFlight;
            if (lane->name) {
                t->resolving = true;
                ++lane->name->lookups;
            }
        }
        const bool swept = rq.cancelled || rq.limitConnections;
        active.emplace(e, std::move(t));
        sizeCache();
        if (swept) scheduleSweep();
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
        } else if (t->resendRefused) {
            error = urlError(url_error::kNetworkConnectionLost,
                             "the connection closed without a reply; the request may have reached the server and is "
                             "not sent again");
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
    // The time-out counts from here, whatever the transfer waits for.
    double timeout = request.timeoutSeconds;
    if (!std::isfinite(timeout) || timeout <= 0) timeout = kDefaultTimeoutSeconds;
    timeout = std::min(timeout, kLongestTimeoutSeconds);
    transfer->deadline = Steady::now() + std::chrono::milliseconds(std::max(1L, static_cast<long>(timeout * 1000.0)));
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    transfer->generation = impl_->generation->value.load();
    if (RunLoop::isMainThread()) {
        impl_->sendOnMain(std::move(transfer));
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
        owned->deadline = t->deadline;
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
    return {impl_->active.size(), impl_->waitingCount};
}

void HttpTransport::setBulkStallTimeout(std::chrono::milliseconds after) {
    impl_->bulkStall = after;
}

}  // namespace velotra::platform
