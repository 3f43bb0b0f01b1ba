/*
 * Keeps libcurl's sockets registered in the main run loop's own wait and remembers, per socket,
 * what it is watched for and whether it is parked. change() is driven by libcurl's socket
 * callback. opened() and closing() track which sockets are connections, and that decides whether a
 * removal parks or unwatches. dropIfParked() and dropReadyParked() shut down parked sockets that
 * turned ready, and clear() unregisters everything without shutting anything down.
 */
#include <velotra/platform/Net/SocketWatches.h>

#include <velotra/platform/RunLoop/RunLoop.h>

#include <poll.h>
#include <sys/socket.h>

#include <vector>

namespace velotra::platform::http {

// A removal of a still-open connection socket only marks it parked, and other sockets leave at
// once. Asking again for the same interest just unparks, with no call to the loop. A new or
// changed interest registers again, and the entry is stored only when the loop accepts it. For
// example, CURL_POLL_INOUT yields kReadable|kWritable.
int SocketWatches::change(curl_socket_t fd, int what) {
    auto found = watched_.find(fd);
    if (what == CURL_POLL_REMOVE) {
        if (found == watched_.end()) return 0;
        if (connections_.count(fd) != 0)
            found->second.parked = true;
        else
            unwatch(found);
        return 0;
    }
    std::uint32_t interest = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) interest |= RunLoop::kReadable;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) interest |= RunLoop::kWritable;
    if (found != watched_.end() && found->second.interest == interest) {
        found->second.parked = false;
        return 0;
    }
    // The handler forwards every ready event to onReady_ with owner_.
    if (!RunLoop::main().watchDescriptor(fd, interest, [this, fd](std::uint32_t ready) { onReady_(owner_, fd, ready); }))
        return -1;
    watched_[fd] = Watch{interest, false};
    return 0;
}

void SocketWatches::closing(curl_socket_t fd) {
    // The socket stops counting as a connection first, so a later remove for it cannot park it.
    connections_.erase(fd);
    if (auto found = watched_.find(fd); found != watched_.end()) unwatch(found);
}

bool SocketWatches::dropIfParked(curl_socket_t fd) {
    auto found = watched_.find(fd);
    if (found == watched_.end() || !found->second.parked) return false;
    dropParked(found);
    return true;
}

void SocketWatches::dropReadyParked() {
    std::vector<pollfd> parked;
    for (const auto& [fd, watch] : watched_) {
        if (!watch.parked) continue;
        const short events = static_cast<short>(((watch.interest & RunLoop::kReadable) ? POLLIN : 0) |
                                                ((watch.interest & RunLoop::kWritable) ? POLLOUT : 0));
        parked.push_back({fd, events, 0});
    }
    // A timeout of 0 makes poll answer without waiting; a result of 0 or an error drops nothing.
    if (parked.empty() || ::poll(parked.data(), parked.size(), 0) <= 0) return;
    // Any nonzero revents counts, including hangup or error, and the vector is a copy, so erasing
    // from watched_ here is harmless.
    for (const pollfd& p : parked)
        if (p.revents != 0) dropParked(watched_.find(p.fd));
}

void SocketWatches::clear() {
    auto& loop = RunLoop::main();
    for (const auto& [fd, watch] : watched_) loop.unwatchDescriptor(fd);
    watched_.clear();
    connections_.clear();
}

void SocketWatches::unwatch(Watches::iterator watch) {
    RunLoop::main().unwatchDescriptor(watch->first);
    watched_.erase(watch);
}

// Whatever a kept connection receives while idle answers no request of ours:
// libcurl's look before reuse finds it shut.
void SocketWatches::dropParked(Watches::iterator watch) {
    ::shutdown(watch->first, SHUT_RDWR);
    // The shutdown comes before unwatching, so libcurl sees the connection closed when it checks
    // it before reuse.
    unwatch(watch);
}

}  // namespace velotra::platform::http
