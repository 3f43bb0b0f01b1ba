/*
 * Runs a blocking TCP server on a kernel-chosen loopback port. One acceptor thread accepts
 * connections and starts a serving thread for each. Each serving thread splits its byte stream
 * into requests by the head's blank line and Content-Length, hands each one to the handler with
 * the connection's request count, and writes back exactly the bytes the handler returns.
 * requests_, connections_, threads_ and the counters are shared under mutex_, and changed_ wakes
 * waiters when an idle send goes out. The destructor shuts the listener down and joins the
 * acceptor before touching connections.
 */
#include <velotra/testing/RawLoopbackServer.h>

#include <velotra/platform/RunLoop/RunLoop.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace velotra::testing {
namespace {

// The Content-Length of a request head (0 without one).
std::size_t rawContentLength(const std::string& head) {
    // Only line starts after a CRLF are checked, so the request line is never taken as a header,
    // and the name is compared case-insensitively. For "Content-Length: 12", strtoul skips the
    // space and gives 12; a head without the field gives 0.
    for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        static constexpr std::string_view kName = "content-length:";
        // Stops when fewer bytes remain than the name has, so the comparison stays inside the
        // head.
        if (head.size() - (at + 2) < kName.size()) break;
        bool same = true;
        for (std::size_t i = 0; i < kName.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(head[at + 2 + i])) == kName[i];
        if (same) return static_cast<std::size_t>(std::strtoul(head.c_str() + at + 2 + kName.size(), nullptr, 10));
    }
    return 0;
}

// Sends until every byte is out and gives up silently on a failed or zero send. MSG_NOSIGNAL keeps
// a peer that has closed from raising SIGPIPE in the test process.
void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

RawLoopbackServer::RawLoopbackServer(Handler handler) : handler_(std::move(handler)) {
    // The zeroed address leaves port 0, so the kernel picks a free port, which getsockname reads
    // back below.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 128) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("raw loopback server: no listening socket");
    port_ = ntohs(address.sin_port);
    // The acceptor starts only once listener_ and port_ are set.
    acceptor_ = std::thread([this] { accept(); });
}

RawLoopbackServer::~RawLoopbackServer() {
    // stopping_ is set before the shutdown, so the acceptor closes any connection it accepts late.
    // Shutting the listener down makes the blocked accept4 fail, so the acceptor returns.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& thread : threads_) thread.join();
    ::close(listener_);
}

std::string RawLoopbackServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> RawLoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t RawLoopbackServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    return connectionCount_;
}

std::size_t RawLoopbackServer::idleSends() const {
    std::lock_guard lock(mutex_);
    return idleSends_;
}

// On the main thread, it runs the main run loop while checking the count, so main-thread work
// keeps going. Elsewhere, it sleeps on changed_, which serve notifies after each idle send.
bool RawLoopbackServer::waitForIdleSends(std::size_t count, std::chrono::milliseconds timeout) const {
    if (platform::RunLoop::isMainThread())
        return platform::RunLoop::main().runUntil([&] { return idleSends() >= count; }, timeout);
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return idleSends_ >= count; });
}

// For body "hi": a 200 head with Content-Length: 2, a blank line, then hi.
std::string RawLoopbackServer::okReply(std::string_view body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + std::string(body);
}

// The stopping_ check and the registration happen under one lock, so the destructor's shutdown
// pass sees every connection a serving thread was started for.
void RawLoopbackServer::accept() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;  // shut down
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        connections_.push_back(fd);
        ++connectionCount_;
        threads_.emplace_back([this, fd] { serve(fd); });
    }
}

void RawLoopbackServer::serve(int fd) {
    std::string in;
    char buffer[4096];
    std::size_t served = 0;
    bool open = true;
    // Loops until the handler asks for a close or reset, the peer closes, recv fails, or the
    // server stops. stopping_ is read only between requests, so a blocked recv is ended by the
    // destructor's shutdown.
    while (open && !stopping_) {
        const auto headEnd = in.find("\r\n\r\n");
        // Reads more while the head is incomplete or the body is shorter than its Content-Length.
        // For a blank line found at index 100 and Content-Length 5, a complete request needs 100 +
        // 4 + 5 = 109 bytes.
        if (headEnd == std::string::npos || in.size() < headEnd + 4 + rawContentLength(in.substr(0, headEnd + 2))) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            in.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        const std::size_t end = headEnd + 4 + rawContentLength(in.substr(0, headEnd + 2));
        const std::string request = in.substr(0, end);
        // Erasing only this request keeps any pipelined bytes after it for the next turn.
        in.erase(0, end);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        // served counts the earlier requests on this connection, starting at 0.
        const RawExchange exchange = handler_(request, served++);
        sendAll(fd, exchange.reply);
        if (!exchange.thenIdle.empty()) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(exchange.idleDelay.count()));  // cut short by a new request or the stop
            sendAll(fd, exchange.thenIdle);
            std::lock_guard lock(mutex_);
            ++idleSends_;
            changed_.notify_all();
        }
        // SO_LINGER on with a zero timeout makes the close below send RST instead of FIN.
        if (exchange.after == RawExchange::After::Reset) {
            linger hard{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        open = exchange.after == RawExchange::After::Keep;
    }
    // The descriptor is removed and closed under the lock the destructor holds while shutting
    // connections down, so it is never shut down after it is closed.
    std::lock_guard lock(mutex_);
    std::erase(connections_, fd);
    ::close(fd);
}

}  // namespace velotra::testing
