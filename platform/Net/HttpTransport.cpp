#include <velotra/platform/Net/HttpTransport.h>

#include <velotra/platform/Net/AdmissionScheduler.h>
#include <velotra/platform/Net/HttpText.h>
#include <velotra/platform/Net/HttpTransfer.h>
#include <velotra/platform/Net/LoopWaitWatch.h>
#include <velotra/platform/Net/SocketWatches.h>
#include <velotra/platform/RunLoop/BackgroundQueue.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace velotra::platform {

using http::Steady;
using http::Transfer;
using http::urlError;

namespace {

constexpr double kLongestTimeoutSeconds = 24.0 * 3600.0;

constexpr AdmissionScheduler::Limits kAdmissionLimits{
    HttpTransport::kMaxInFlight,  HttpTransport::kThirdPartyInFlight, HttpTransport::kPerOrigin,
    HttpTransport::kBulkInFlight, HttpTransport::kLookupsPerName,     HttpTransport::kLookupsInFlight,
    HttpTransport::kAbandonedLookupHold};

}  // namespace

// The driver: libcurl's multi handle on the main run loop. It asks the
// admission scheduler which transfers may start now, starts them, watches
// their sockets and timers in the loop's own wait, and hands out what
// finished. Main thread only, like every member below; tasks posted from
// other threads reach it through `self`, which dies with it.
struct HttpTransport::Impl {
    std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);
    std::shared_ptr<http::Generation> generation = std::make_shared<http::Generation>();
    bool shutDown = false;
    CURLM* multi = nullptr;
    AdmissionScheduler admission{kAdmissionLimits};
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    // Finished handles for the next transfers (saves making a handle and
    // setting its fixed options per transfer; they hold no connection or
    // session state, and Transfer::setUp sets every option that may differ
    // between transfers), each with its last header list (http::HeaderList).
    struct IdleHandle {
        CURL* easy;
        http::HeaderList headers;
    };
    std::vector<IdleHandle> idle;
    static constexpr std::size_t kIdleHandles = 16;
    http::SocketWatches sockets{this, [](void* self, curl_socket_t fd, std::uint32_t ready) {
                                    static_cast<Impl*>(self)->onReady(fd, ready);
                                }};
    // libcurl's own timer, and the next sweep (cancelled transfers, bulk
    // transfers that receive nothing; at most kSweepInterval apart while one
    // of them may be due).
    std::optional<Steady::time_point> curlDue;
    std::optional<Steady::time_point> sweepDue;
    static constexpr auto kSweepInterval = std::chrono::seconds(1);
    std::chrono::milliseconds bulkStall = HttpTransport::kBulkStallTimeout;
    // Transfers sent between runs of the loop that may start: the first
    // kStartsInsideSend of each stretch between runs start inside send();
    // the others wait for the loop's next run (`startsDue`).
    std::uint64_t sendStretch = ~std::uint64_t{0};
    std::size_t startsInSend = 0;
    bool startsDue = false;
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
        admission.clear();
        startsDue = false;
        releaseIdle();
        if (multi) curl_multi_cleanup(multi);  // closes every kept connection
        multi = nullptr;
        auto& loop = RunLoop::main();
        sockets.clear();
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
        return static_cast<Impl*>(user)->sockets.change(fd, what);
    }

    // libcurl opens a connection's socket (as it would itself); it is noted
    // (see SocketWatches), and libcurl closes it through onCloseSocket. The
    // transfer's name has been looked up.
    static curl_socket_t onOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
        auto* t = static_cast<Transfer*>(user);
        auto* self = static_cast<Impl*>(t->owner);
        self->admission.lookedUp(*t, Steady::now());
        const curl_socket_t fd = ::socket(address->family, address->socktype, address->protocol);
        if (fd != CURL_SOCKET_BAD && purpose == CURLSOCKTYPE_IPCXN) self->sockets.opened(fd);
        return fd;
    }

    // libcurl closes a connection's socket: it leaves the loop's set first.
    static int onCloseSocket(void* user, curl_socket_t fd) {
        static_cast<Impl*>(user)->sockets.closing(fd);
        return ::close(fd);
    }

    // libcurl is about to send the request on a connection (new or kept). A
    // request that is not idempotent and went out before without a byte of
    // reply since (libcurl sends it again when a kept connection closes with
    // no reply) may have reached the server: it is not sent again.
    static int onPrerequest(void* user, char*, char*, int, int) {
        auto* t = static_cast<Transfer*>(user);
        static_cast<Impl*>(t->owner)->admission.lookedUp(*t, Steady::now());
        if (t->sent && !t->replied && !http::isIdempotent(t->request.method)) {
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

    // The loop's one deadline: libcurl's timer, the sweep, the scheduler's
    // next change (a waiting transfer's time-out, a lookup's hold), or now
    // for transfers left to the loop's next run.
    void armDeadline() {
        auto due = curlDue;
        auto earlier = [&](std::optional<Steady::time_point> at) {
            if (at && (!due || *at < *due)) due = at;
        };
        earlier(sweepDue);
        earlier(admission.nextChange());
        if (startsDue) earlier(Steady::now());
        RunLoop::main().setRealTimeDeadline(due, [this] { onDeadline(); });
    }

    void scheduleSweep() {
        if (sweepDue) return;
        sweepDue = Steady::now() + std::min<Steady::duration>(kSweepInterval, bulkStall);
        armDeadline();
    }

    // A transfer sent on the main thread. Sent between runs of the loop (from
    // a host's own event) and free to start now, it starts here, as libcurl's
    // zero timer would have started it at the next turn: the host is not woken
    // for it, and its request is on its way when send() returns; a burst of
    // them (trackers) starts only its first kStartsInsideSend here, and the
    // others at the loop's next run, so that the host's event stays short
    // (the kit's own calls, which are few, still start here).
    // Sent inside a run (a task, a completion, a handler) or while the
    // transport is busy, it is only added, and starts at the run's idle point.
    void sendOnMain(std::unique_ptr<Transfer> t) {
        auto& loop = RunLoop::main();
        if (busy || loop.isRunning()) {
            start(std::move(t));
            return;
        }
        if (const auto stretch = loop.turns(); stretch != sendStretch) {
            sendStretch = stretch;
            startsInSend = 0;
        }
        if (startsInSend >= HttpTransport::kStartsInsideSend && t->kind() != AdmissionScheduler::Kind::Service) {
            defer(std::move(t));
            return;
        }
        BusyScope scope(*this);
        const std::size_t before = active.size();
        start(std::move(t));
        if (active.size() == before) return;  // waits for a place, or failed
        ++startsInSend;
        if (curlDue && *curlDue <= Steady::now()) {
            curlDue.reset();
            sockets.dropReadyParked();
            int running = 0;
            curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        collect();
    }

    // Leaves the transfer to the loop's next run, which the host is woken for.
    void defer(std::unique_ptr<Transfer> t) {
        if (!accept(*t)) return;
        admission.admit(std::move(t), Steady::now(), true);
        scheduleSweep();
        if (!startsDue) {
            startsDue = true;
            armDeadline();
        }
    }

    void onReady(curl_socket_t fd, std::uint32_t ready) {
        if (sockets.dropIfParked(fd)) return;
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
        startsDue = false;
        if (curlDue && *curlDue <= now) {
            curlDue.reset();
            int running = 0;
            curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        while (auto expired = admission.takeExpired(now))
            fail(*http::asTransfer(std::move(expired)),
                 urlError(url_error::kTimedOut, "the request timed out before a connection was free"));
        if (sweepDue && *sweepDue <= now) {
            sweepDue.reset();
            sweep(now);
        }
        collect();
    }

    // A cancelled transfer stops here, within a second, even when its peer
    // is silent (libcurl would not look at it before its time-out); so does a
    // bulk transfer that received nothing for bulkStall.
    void sweep(Steady::time_point now) {
        bool again = false;
        for (auto it = active.begin(); it != active.end();) {
            Transfer& t = *it->second;
            const bool stalled = t.request.limitConnections && now - t.lastByte >= bulkStall;
            if (t.cancelled() || stalled) {
                curl_multi_remove_handle(multi, it->first);
                auto transfer = std::move(it->second);
                it = active.erase(it);
                admission.finished(*transfer, true, now);
                if (stalled && !transfer->cancelled())
                    fail(*transfer, urlError(url_error::kTimedOut, "no data from the server for a while"));
                else
                    recycle(*transfer);
                continue;
            }
            again = again || t.request.cancelled || t.request.limitConnections;
            ++it;
        }
        admission.dropWaiting([](const AdmissionScheduler::Ticket& t) { return static_cast<const Transfer&>(t).cancelled(); },
                              now);
        if (again || admission.waiting() > 0) scheduleSweep();
    }

    // Starts waiting transfers while the scheduler lets them. Cancelled ones
    // and those of an earlier generation go without a transfer.
    void startWaiting() {
        const auto now = Steady::now();
        while (auto next = admission.next(now)) {
            auto t = http::asTransfer(std::move(next));
            if (t->cancelled() || t->generation != generation->value.load()) {
                admission.finished(*t, false, now);
                continue;
            }
            begin(std::move(t));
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
            admission.finished(*transfer, result != CURLE_COULDNT_RESOLVE_HOST, Steady::now());
            finish(std::move(transfer), result);
        }
        if (!startsDue) startWaiting();
        if (active.empty() && admission.waiting() == 0) sweepDue.reset();
        armDeadline();
    }

    // An idempotent request that failed on a kept connection before any byte
    // of its reply (the peer closed or reset it as the request went out) is
    // sent once more, on a new connection.
    bool sendAgain(Transfer& t, CURLcode result) {
        if (t.retried || t.replied || t.cancelled() || !http::isIdempotent(t.request.method)) return false;
        if (result != CURLE_SEND_ERROR && result != CURLE_RECV_ERROR && result != CURLE_GOT_NOTHING) return false;
        long connects = -1;
        if (curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK || connects != 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline() - Steady::now()).count();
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
        for (auto& handle : idle) curl_easy_cleanup(handle.easy);
        idle.clear();
    }

    void recycle(Transfer& t) {
        CURL* easy = std::exchange(t.easy, nullptr);
        if (!easy) return;
        if (!shutDown &&
            idle.size() < std::max<std::size_t>(kIdleHandles, static_cast<std::size_t>(cachedConnections))) {
            idle.push_back({easy, std::move(t.headerList)});
        } else {
            curl_easy_cleanup(easy);
        }
    }

    // A new easy handle with the options that are the same for every transfer.
    CURL* newHandle() {
        CURL* e = curl_easy_init();
        if (!e) return nullptr;
        http::setHandleDefaults(e);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, onPrerequest);
        return e;
    }

    // Whether a transfer handed to the transport is still to be sent.
    bool accept(Transfer& t) {
        if (shutDown || !multi || t.generation != generation->value.load()) return false;
        t.owner = this;
        return true;
    }

    // Starts the transfer when the scheduler lets it, else leaves it waiting.
    void start(std::unique_ptr<Transfer> t) {
        if (!accept(*t)) return;
        if (auto now = admission.admit(std::move(t), Steady::now())) {
            begin(http::asTransfer(std::move(now)));
            return;
        }
        scheduleSweep();
        armDeadline();
    }

    // A transfer the scheduler let start; it tells the scheduler when it
    // ends, here when it cannot start.
    void begin(std::unique_ptr<Transfer> t) {
        const auto now = Steady::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t->deadline() - now).count();
        std::optional<Error> error;
        if (left <= 0) {
            error = urlError(url_error::kTimedOut, "the request timed out before a connection was free");
        } else if (!idle.empty()) {
            t->easy = idle.back().easy;
            t->headerList = std::move(idle.back().headers);
            idle.pop_back();
        } else if (!(t->easy = newHandle())) {
            error = urlError(url_error::kUnknown, "cannot create a transfer");
        }
        if (!error) {
            t->setUp(static_cast<long>(left));
            CURL* e = t->easy;
            curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, t.get());
            curl_easy_setopt(e, CURLOPT_PREREQDATA, t.get());
            if (curl_multi_add_handle(multi, e) != CURLM_OK)
                error = urlError(url_error::kUnknown, "cannot start the transfer");
        }
        if (error) {
            admission.finished(*t, false, now);
            fail(*t, std::move(*error));
            return;
        }
        if (t->request.limitConnections) t->lastByte = now;
        const bool swept = t->request.cancelled || t->request.limitConnections;
        active.emplace(t->easy, std::move(t));
        sizeCache();
        if (swept) scheduleSweep();
    }

    void fail(Transfer& t, Error error) {
        error.userInfo[error_key::kFailingURL] = t.request.url;
        t.response.error = std::move(error);
        http::deliver(generation, t.generation, std::move(t.request.cancelled), std::move(t.completion),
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
        std::optional<Error> error = t->readOutcome(result);
        recycle(*t);
        if (error) {
            error->userInfo[error_key::kFailingURL] = response.url;
            response.error = std::move(error);
        } else if (t->request.prepare && response.body.size() > kPrepareOffLoopBytes) {
            BackgroundQueue::shared().post([generation = generation, t = std::shared_ptr<Transfer>(std::move(t))] {
                t->request.prepare(t->response);
                http::deliver(generation, t->generation, std::move(t->request.cancelled), std::move(t->completion),
                              std::move(t->response));
            });
            return;
        } else if (t->request.prepare) {
            t->request.prepare(response);
        }
        http::deliver(generation, t->generation, std::move(t->request.cancelled), std::move(t->completion),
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
    if (auto early = http::requestError(request)) {
        early->userInfo[error_key::kFailingURL] = request.url;
        Response response;
        response.error = std::move(early);
        http::deliver(impl_->generation, impl_->generation->value.load(), std::move(request.cancelled),
                      std::move(completion), std::move(response));
        return;
    }
    http::LoopWaitWatch::shared().note(&HttpTransport::mainLoopTurns);
    // The time-out counts from here, whatever the transfer waits for.
    double timeout = request.timeoutSeconds;
    if (!std::isfinite(timeout) || timeout <= 0) timeout = kDefaultTimeoutSeconds;
    timeout = std::min(timeout, kLongestTimeoutSeconds);
    const auto deadline = Steady::now() + std::chrono::milliseconds(std::max(1L, static_cast<long>(timeout * 1000.0)));
    auto transfer = std::make_unique<Transfer>(std::move(request), std::move(completion),
                                               impl_->generation->value.load(), deadline);
    if (RunLoop::isMainThread()) {
        impl_->sendOnMain(std::move(transfer));
        return;
    }
    // The task owns the transfer until it starts.
    auto pending = std::make_shared<std::unique_ptr<Transfer>>(std::move(transfer));
    RunLoop::main().post([self = std::weak_ptr<Impl*>(impl_->self), pending] {
        if (auto impl = self.lock()) (*impl)->start(std::move(*pending));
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
    http::LoopWaitWatch::shared().setAfter(after);
}

std::pair<std::size_t, std::size_t> HttpTransport::transfersInFlightAndWaiting() const {
    return {impl_->admission.inFlight(), impl_->admission.waiting()};
}

void HttpTransport::setBulkStallTimeout(std::chrono::milliseconds after) {
    impl_->bulkStall = after;
}

}  // namespace velotra::platform
