#pragma once

#include <velotra/core/Utils/VLTJson.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace velotra::testing {

/// One request as the loopback server received it.
struct RecordedRequest {
    std::string method;
    /// Path without the query.
    std::string path;
    /// Raw query (after "?"), empty without one.
    std::string query;
    /// Header fields as received (names as the client wrote them).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// Remote port of the connection: the connection's id while it is open.
    int remotePort = 0;

    /// First field named `name` (any case).
    std::optional<std::string> header(std::string_view name) const;
    /// Query items, decoded ("+" is a space), in order.
    std::vector<std::pair<std::string, std::string>> queryItems() const;
    /// Body items of a form body, decoded, in order.
    std::vector<std::pair<std::string, std::string>> formItems() const;
    /// Value of the first query item, else form item, named `name`.
    std::optional<std::string> param(std::string_view name) const;
};

/// What a route answers.
struct ScriptedReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType = "application/json";
    /// Waits this long before answering (cut short when the server stops).
    std::chrono::milliseconds delay{0};
    /// Announces the whole body's length, sends half of it, then closes.
    bool closeMidBody = false;
    /// Holds the request until the server stops.
    bool neverAnswer = false;
};

/// A scripted route (method + path). Every setter returns the route.
class Route {
public:
    Route& status(int status);
    Route& header(std::string name, std::string value);
    Route& body(std::string body, std::string contentType = "application/json");
    Route& respond(int status, std::string body, std::string contentType = "application/json");
    Route& respondJson(int status, const Json& json);
    Route& redirect(int status, std::string location);
    Route& delay(std::chrono::milliseconds delay);
    Route& closeMidBody();
    Route& neverAnswer();
    /// Answers each request with what `handler` returns (replaces the fixed reply).
    Route& handle(std::function<ScriptedReply(const RecordedRequest&)> handler);

private:
    friend class LoopbackServer;
    explicit Route(std::mutex& mutex) : mutex_(mutex) {}
    ScriptedReply replyFor(const RecordedRequest& request) const;

    std::mutex& mutex_;
    ScriptedReply reply_;
    std::function<ScriptedReply(const RecordedRequest&)> handler_;
};

/// A real HTTP server on 127.0.0.1 at a free port, running on its own
/// threads. Tests script routes and read back what it received.
/// Unscripted routes answer 404. The destructor stops it promptly, also with
/// requests held by neverAnswer() or kept-alive connections still open.
class LoopbackServer {
public:
    LoopbackServer();
    /// With this many worker threads (the library's default for 0). Each open
    /// keep-alive connection holds a worker while it waits for its next
    /// request, so a test with many connections open at once needs as many.
    explicit LoopbackServer(std::size_t workerThreads);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    /// "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    /// baseUrl() + path
    std::string url(std::string_view path) const;

    /// The route for `method` and `path` (exact path, no query), created on
    /// first use with status 200 and an empty JSON object.
    Route& on(const std::string& method, const std::string& path);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    /// Number of distinct connections the recorded requests came on.
    std::size_t connectionCount() const;
    /// Waits (real time) until at least `count` requests arrived; false on
    /// time-out. On the main thread it runs the main run loop meanwhile.
    bool waitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    /// Stops serving; idempotent. Held requests are released.
    void stop();

private:
    class HttpServer;

    void serve(const RecordedRequest& request, ScriptedReply& reply);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Route>> routes_;
    std::vector<RecordedRequest> requests_;
    std::unique_ptr<HttpServer> server_;
    std::thread thread_;
    int port_ = 0;
    bool stopped_ = false;
    std::atomic<bool> listenDone_{false};
};

}  // namespace velotra::testing
