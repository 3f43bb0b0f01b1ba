/*
 * Runs a cpp-httplib server on a free loopback port for tests. Every method and path reaches one
 * handler, which copies the request into a RecordedRequest, stores it, and answers with the reply
 * scripted on the Route registered for that exact method and path, or 404 otherwise. Route setters
 * lock the server's own mutex, so tests may re-script a route while requests arrive. serve() can
 * hold a reply back for a delay or until stop(). A server subclass tracks open connection
 * descriptors so stop() can end keep-alive waits at once.
 */
#include <velotra/testing/LoopbackServer.h>

#include <velotra/platform/Foundation/AsciiCase.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>

namespace velotra::testing {
namespace {

// Waits until `fd` is ready for `events`; false on time-out or error.
bool waitFor(int fd, short events, time_t sec, time_t usec) {
    pollfd p{fd, events, 0};
    // Microseconds are truncated to whole milliseconds: 2 s and 500 us wait 2000 ms, and a zero
    // time-out polls without waiting.
    auto ms = static_cast<long long>(sec) * 1000 + static_cast<long long>(usec) / 1000;
    for (;;) {
        int n = ::poll(&p, 1, static_cast<int>(ms));
        // A signal interrupting poll restarts the wait with the full time-out again.
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    // Zeroed so that an address family other than IPv4 or IPv6 yields an empty ip and leaves port
    // untouched.
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof(text));
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof(text));
        port = ntohs(in6.sin6_port);
    }
    ip = text;
}

// One accepted connection as the server's request parser reads it: buffered
// reads and writes with the server's time-outs.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(int fd, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec)
        : fd_(fd), readSec_(readSec), readUsec_(readUsec), writeSec_(writeSec), writeUsec_(writeUsec) {}

    bool is_readable() const override { return waitFor(fd_, POLLIN, readSec_, readUsec_); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, writeSec_, writeUsec_); }

    ssize_t read(char* ptr, size_t size) override {
        // Reads are served from the 4096-byte buffer while it holds data. Once it is empty, a read
        // of at least the buffer's size goes straight to the socket, and a smaller one refills the
        // buffer first.
        if (begin_ == end_) {
            if (size >= sizeof(buffer_)) return receive(ptr, size);
            ssize_t n = receive(buffer_, sizeof(buffer_));
            // 0 (peer closed) or -1 (time-out or error) is passed through with the buffer left
            // empty.
            if (n <= 0) return n;
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
        std::size_t count = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_ + begin_, count);
        begin_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        for (;;) {
            // MSG_NOSIGNAL makes a write to a peer that has gone away return an error instead of
            // raising SIGPIPE.
            ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t len = sizeof(address);
        if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &len) == 0) addressOf(address, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t len = sizeof(address);
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &len) == 0) addressOf(address, ip, port);
    }

    socket_t socket() const override { return fd_; }

private:
    ssize_t receive(char* ptr, size_t size) {
        // Waits up to the read time-out first, so a silent client yields -1 rather than blocking
        // the worker.
        if (!is_readable()) return -1;
        for (;;) {
            ssize_t n = ::recv(fd_, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    int fd_;
    time_t readSec_, readUsec_, writeSec_, writeUsec_;
    char buffer_[4096];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace

// The library's server, serving each accepted connection itself so that it
// knows which descriptors are open: a connection is registered before it is
// served and its descriptor is closed under the same lock that stop() holds
// while it shuts the open ones down. A descriptor number is therefore never
// shut down after it was closed (and perhaps reused by someone else).
class LoopbackServer::HttpServer final : public httplib::Server {
public:
    // Shuts down every open connection (ending keep-alive waits at once) and
    // every one accepted from now on.
    void shutdownConnections() {
        std::lock_guard lock(connectionsMutex_);
        closing_ = true;
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        {
            std::lock_guard lock(connectionsMutex_);
            // Registered before serving, so a concurrent shutdownConnections() either sees this
            // descriptor or has already set closing_.
            connections_.insert(sock);
            // A connection accepted after shutdown began is shut at once, and the loop below then
            // ends on its first read.
            if (closing_) ::shutdown(sock, SHUT_RDWR);
        }
        ConnectionStream stream(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                                write_timeout_usec_);
        bool ok = false;
        // Serves up to keep_alive_max_count requests on this connection. It stops when the
        // listening socket is gone (stop), or when no next request arrives within the keep-alive
        // time-out.
        for (std::size_t left = keep_alive_max_count_;
             left > 0 && svr_sock_ != INVALID_SOCKET && waitFor(sock, POLLIN, keep_alive_timeout_sec_, 0);
             --left) {
            bool connectionClosed = false;
            // Passing left == 1 marks the final allowed request so the response closes the
            // connection.
            ok = process_request(stream, left == 1, connectionClosed, nullptr);
            if (!ok || connectionClosed) break;
        }
        std::lock_guard lock(connectionsMutex_);
        // Deregistering and closing under the same lock keeps shutdownConnections() from acting on
        // a descriptor number after close.
        connections_.erase(sock);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    std::mutex connectionsMutex_;
    std::set<int> connections_;
    bool closing_ = false;
};

namespace {

// Form-style decoding: "a%20b+c" gives "a b c". A '%' not followed by two hex digits is kept
// literally.
std::string decodeComponent(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Splits on '&' before decoding, so an encoded "%26" stays inside its value. Empty parts are
// skipped, and a part without '=' gets an empty value: "a=1&&b" gives (a,1) and (b,"").
std::vector<std::pair<std::string, std::string>> decodeItems(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> items;
    while (!text.empty()) {
        auto amp = text.find('&');
        auto part = text.substr(0, amp);
        if (!part.empty()) {
            auto eq = part.find('=');
            if (eq == std::string_view::npos) {
                items.emplace_back(decodeComponent(part), "");
            } else {
                items.emplace_back(decodeComponent(part.substr(0, eq)), decodeComponent(part.substr(eq + 1)));
            }
        }
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return items;
}

}  // namespace

// MARK: RecordedRequest

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    // Case-insensitive match returning the first header of that name.
    for (const auto& [n, v] : headers) {
        if (platform::equalsIgnoringCase(n, name)) return v;
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> RecordedRequest::queryItems() const {
    return decodeItems(query);
}

std::vector<std::pair<std::string, std::string>> RecordedRequest::formItems() const {
    return decodeItems(body);
}

std::optional<std::string> RecordedRequest::param(std::string_view name) const {
    // The query string wins over the form body. Both are decoded again on every call, and the
    // first item with that exact name is returned.
    for (const auto& [n, v] : queryItems()) {
        if (n == name) return v;
    }
    for (const auto& [n, v] : formItems()) {
        if (n == name) return v;
    }
    return std::nullopt;
}

// MARK: Route

Route& Route::status(int status) {
    // mutex_ is the server's mutex, handed over in on(), so scripting a route never races serve()
    // reading it.
    std::lock_guard lock(mutex_);
    reply_.status = status;
    return *this;
}

Route& Route::header(std::string name, std::string value) {
    std::lock_guard lock(mutex_);
    // Headers accumulate: calling header() twice with one name sends both.
    reply_.headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Route& Route::body(std::string body, std::string contentType) {
    std::lock_guard lock(mutex_);
    reply_.body = std::move(body);
    reply_.contentType = std::move(contentType);
    return *this;
}

Route& Route::respond(int status, std::string body, std::string contentType) {
    std::lock_guard lock(mutex_);
    reply_.status = status;
    reply_.body = std::move(body);
    reply_.contentType = std::move(contentType);
    return *this;
}

Route& Route::respondJson(int status, const Json& json) {
    return respond(status, json.dump(), "application/json");
}

// Each call appends another Location header instead of replacing an earlier one.
Route& Route::redirect(int status, std::string location) {
    std::lock_guard lock(mutex_);
    reply_.status = status;
    reply_.body.clear();
    reply_.contentType = "text/plain";
    reply_.headers.emplace_back("Location", std::move(location));
    return *this;
}

Route& Route::delay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    reply_.delay = delay;
    return *this;
}

Route& Route::closeMidBody() {
    std::lock_guard lock(mutex_);
    reply_.closeMidBody = true;
    return *this;
}

Route& Route::neverAnswer() {
    std::lock_guard lock(mutex_);
    reply_.neverAnswer = true;
    return *this;
}

Route& Route::handle(std::function<ScriptedReply(const RecordedRequest&)> handler) {
    std::lock_guard lock(mutex_);
    // A handler takes precedence in serve() over everything scripted with the other setters.
    handler_ = std::move(handler);
    return *this;
}

// Called with the server's mutex held.
ScriptedReply Route::replyFor(const RecordedRequest&) const {
    // Returned by copy, so serve() can alter the reply without changing the route.
    return reply_;
}

// MARK: LoopbackServer

LoopbackServer::LoopbackServer() : LoopbackServer(0) {}

LoopbackServer::LoopbackServer(std::size_t workerThreads) : server_(std::make_unique<HttpServer>()) {
    // Each open keep-alive connection holds one worker while it waits.
    if (workerThreads > 0) server_->new_task_queue = [workerThreads] { return new httplib::ThreadPool(workerThreads); };
    // A very large count, so a connection is in practice closed only by the client, the time-out
    // or stop().
    server_->set_keep_alive_max_count(100000);
    server_->set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest record;
        record.method = req.method;
        record.path = req.path;
        auto q = req.target.find('?');
        // The query is kept exactly as sent, still encoded, and queryItems() decodes it on demand.
        if (q != std::string::npos) record.query = req.target.substr(q + 1);
        for (const auto& [n, v] : req.headers) {
            // httplib adds these itself; they were not on the wire.
            if (n == "REMOTE_ADDR" || n == "REMOTE_PORT" || n == "LOCAL_ADDR" || n == "LOCAL_PORT") continue;
            record.headers.emplace_back(n, v);
        }
        record.body = req.body;
        // connectionCount() uses the client port to tell connections apart.
        record.remotePort = req.remote_port;
        ScriptedReply reply;
        serve(record, reply);
        res.status = reply.status;
        for (const auto& [n, v] : reply.headers) res.set_header(n, v);
        // The declared length is the full body, but the provider sends only the first half and
        // then returns false. The client therefore sees a truncated transfer: for 10 bytes, bytes
        // 0 to 4 are sent.
        if (reply.closeMidBody) {
            auto body = std::make_shared<std::string>(reply.body);
            res.set_content_provider(
                body->size(), reply.contentType,
                [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    std::size_t half = body->size() / 2;
                    if (offset >= half) return false;  // closes the connection
                    sink.write(body->data() + offset, half - offset);
                    return true;
                });
        } else {
            res.set_content(reply.body, reply.contentType);
        }
    };
    // ".*" routes every path to the handler; the exact method and path matching happens in
    // serve().
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Patch(".*", handler);
    server_->Delete(".*", handler);
    server_->Options(".*", handler);

    // Only loopback is bound, and the library picks a free port.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("LoopbackServer: cannot bind a loopback port");
    // listenDone_ is set even if listening fails at once, so the constructor's wait loop cannot
    // spin forever.
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        std::lock_guard lock(mutex_);
        listenDone_.store(true);
        changed_.notify_all();
    });
    while (!server_->is_running() && !listenDone_.load()) std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() {
    stop();
}

std::string LoopbackServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::url(std::string_view path) const {
    return baseUrl() + std::string(path);
}

Route& LoopbackServer::on(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    // Repeated on() calls with the same method and path return the same Route, so settings
    // accumulate. A new route's body starts as "{}".
    auto& slot = routes_[{method, path}];
    if (!slot) {
        slot.reset(new Route(mutex_));
        slot->reply_.body = "{}";
    }
    return *slot;
}

void LoopbackServer::serve(const RecordedRequest& request, ScriptedReply& reply) {
    std::unique_lock lock(mutex_);
    // Recorded and announced before the route lookup, so waiters also count requests that end in
    // 404.
    requests_.push_back(request);
    changed_.notify_all();
    auto it = routes_.find({request.method, request.path});
    if (it == routes_.end()) {
        reply.status = 404;
        reply.body = "not found";
        reply.contentType = "text/plain";
        return;
    }
    Route& route = *it->second;
    if (route.handler_) {
        // The handler is copied and the lock released while it runs, so it may call back into the
        // server or re-script routes without deadlocking.
        auto handler = route.handler_;
        lock.unlock();
        reply = handler(request);
        lock.lock();
    } else {
        reply = route.replyFor(request);
    }
    if (reply.neverAnswer) {
        // Held until stop(), then answered with 503 and "Connection: close" so the worker finishes
        // and the connection ends.
        changed_.wait(lock, [this] { return stopping_; });
        reply.status = 503;
        reply.body.clear();
        reply.closeMidBody = false;
        reply.headers.emplace_back("Connection", "close");
        return;
    }
    if (reply.delay.count() > 0) {
        // The delay ends early once stop() sets stopping_.
        changed_.wait_for(lock, reply.delay, [this] { return stopping_; });
    }
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

std::size_t LoopbackServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    std::set<int> ports;
    // Counts distinct client ports among recorded requests; a connection that sent no request is
    // not counted.
    for (const auto& r : requests_) ports.insert(r.remotePort);
    return ports.size();
}

bool LoopbackServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    // On the main thread the transfers that bring the requests run on the
    // main run loop: it runs meanwhile.
    if (platform::RunLoop::isMainThread())
        return platform::RunLoop::main().runUntil([&] { return requestCount() >= count; }, timeout);
    std::unique_lock lock(mutex_);
    // Off the main thread, it waits on the condition variable that serve() notifies for each
    // request.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LoopbackServer::stop() {
    {
        std::lock_guard lock(mutex_);
        // A second call, including the destructor's call after an explicit stop(), does nothing.
        if (stopped_) return;
        stopped_ = true;
        stopping_ = true;
    }
    // Wakes requests held by delay or neverAnswer first, so their workers can finish before the
    // server stops.
    changed_.notify_all();
    server_->stop();
    // Connections kept alive would otherwise wait for the client's next
    // request up to the keep-alive time-out before the server can stop.
    server_->shutdownConnections();
    // Joined last: listen_after_bind returns only after the server has stopped.
    if (thread_.joinable()) thread_.join();
}

}  // namespace velotra::testing
