#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace velotra::platform::http {

/// libcurl's sockets in the main run loop's own wait, with what they are
/// watched for. A connection's socket that libcurl stops watching while the
/// connection stays open (kept for the next transfer) stays in the set,
/// parked: taking it out and putting it back for every transfer costs two
/// system calls each time. A parked socket that turns ready (its peer closed
/// the kept connection, or sent something nobody asked for) is shut down and
/// leaves the set then, so libcurl finds the connection dead and never
/// reuses it; every connection's socket leaves the set before it is closed
/// (closing()). Other sockets (the resolver's) leave it as soon as libcurl
/// stops watching them, since their closing is not told. Main thread only;
/// kit-internal.
class SocketWatches {
public:
    /// Runs from the loop's run when a watched socket that is not parked is ready.
    using ReadyHandler = void (*)(void* owner, curl_socket_t fd, std::uint32_t ready);

    SocketWatches(void* owner, ReadyHandler onReady) : owner_(owner), onReady_(onReady) {}

    /// libcurl's socket callback (CURL_POLL_IN, _OUT, _INOUT, _REMOVE):
    /// 0, or -1 when the loop refuses the socket.
    int change(curl_socket_t fd, int what);
    /// libcurl opened a connection's socket.
    void opened(curl_socket_t fd) { connections_.insert(fd); }
    /// libcurl is about to close a socket: it leaves the set first.
    void closing(curl_socket_t fd);
    /// The socket is parked: it turned ready, and is dropped. True when so.
    bool dropIfParked(curl_socket_t fd);
    /// Asks the system once, without waiting, which parked sockets turned
    /// ready for what they were watched for, and drops those, as the loop's
    /// turn does before libcurl looks for a connection to reuse.
    void dropReadyParked();
    /// Leaves every socket (their connections are closed by libcurl).
    void clear();

private:
    struct Watch {
        std::uint32_t interest = 0;
        bool parked = false;
    };
    using Watches = std::unordered_map<curl_socket_t, Watch>;

    void unwatch(Watches::iterator watch);
    void dropParked(Watches::iterator watch);

    void* owner_;
    ReadyHandler onReady_;
    Watches watched_;
    // The sockets libcurl opened for connections and has not closed yet.
    std::unordered_set<curl_socket_t> connections_;
};

}  // namespace velotra::platform::http
