#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velotra::testing {

/// What the raw server does with one request it read.
struct RawExchange {
    /// Bytes sent as the reply (empty: none).
    std::string reply;
    /// Bytes sent after `idleDelay`, on the connection left idle (none when empty).
    std::string thenIdle;
    std::chrono::milliseconds idleDelay{30};
    /// After the reply (and `thenIdle`): keep the connection, close it, or
    /// reset it (a close that sends RST).
    enum class After { Keep, Close, Reset };
    After after = After::Keep;
};

/// A plain TCP server on 127.0.0.1 for faults an HTTP library does not make:
/// it reads requests (head, and a body by Content-Length) and does with each
/// what the handler says, byte for byte. A thread per connection.
class RawLoopbackServer {
public:
    /// `onConnection`: how many requests the connection carried before this one.
    using Handler = std::function<RawExchange(const std::string& request, std::size_t onConnection)>;

    explicit RawLoopbackServer(Handler handler);
    ~RawLoopbackServer();
    RawLoopbackServer(const RawLoopbackServer&) = delete;
    RawLoopbackServer& operator=(const RawLoopbackServer&) = delete;

    /// "http://127.0.0.1:<port>" + path
    std::string url(std::string_view path) const;
    /// The requests read, in order, as text.
    std::vector<std::string> requests() const;
    std::size_t connectionCount() const;
    /// How many `thenIdle` sends went out.
    std::size_t idleSends() const;
    /// Waits (real time, running the main loop on the main thread) until
    /// `count` idle sends went out; false on time-out.
    bool waitForIdleSends(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    /// An HTTP/1.1 200 reply with a Content-Length body.
    static std::string okReply(std::string_view body);

private:
    void accept();
    void serve(int fd);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> requests_;
    std::vector<int> connections_;
    std::vector<std::thread> threads_;
    std::size_t idleSends_ = 0;
    std::size_t connectionCount_ = 0;
    std::thread acceptor_;
};

}  // namespace velotra::testing
