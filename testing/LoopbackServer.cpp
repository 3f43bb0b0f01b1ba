#include "testing/LoopbackServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace velotra::testing {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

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

// --- RecordedRequest -------------------------------------------------------

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (sameName(n, name)) return v;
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
    for (const auto& [n, v] : queryItems()) {
        if (n == name) return v;
    }
    for (const auto& [n, v] : formItems()) {
        if (n == name) return v;
    }
    return std::nullopt;
}

// --- Route -----------------------------------------------------------------

Route& Route::status(int status) {
    std::lock_guard lock(mutex_);
    reply_.status = status;
    return *this;
}

Route& Route::header(std::string name, std::string value) {
    std::lock_guard lock(mutex_);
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
    handler_ = std::move(handler);
    return *this;
}

// Called with the server's mutex held.
ScriptedReply Route::replyFor(const RecordedRequest&) const {
    return reply_;
}

// --- LoopbackServer --------------------------------------------------------

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
    server_->set_keep_alive_max_count(100000);
    server_->set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest record;
        record.method = req.method;
        record.path = req.path;
        auto q = req.target.find('?');
        if (q != std::string::npos) record.query = req.target.substr(q + 1);
        for (const auto& [n, v] : req.headers) {
            // httplib adds these itself; they were not on the wire.
            if (n == "REMOTE_ADDR" || n == "REMOTE_PORT" || n == "LOCAL_ADDR" || n == "LOCAL_PORT") continue;
            record.headers.emplace_back(n, v);
        }
        record.body = req.body;
        record.remotePort = req.remote_port;
        ScriptedReply reply;
        serve(record, reply);
        res.status = reply.status;
        for (const auto& [n, v] : reply.headers) res.set_header(n, v);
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
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Patch(".*", handler);
    server_->Delete(".*", handler);
    server_->Options(".*", handler);

    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("LoopbackServer: cannot bind a loopback port");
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
    auto& slot = routes_[{method, path}];
    if (!slot) {
        slot.reset(new Route(mutex_));
        slot->reply_.body = "{}";
    }
    return *slot;
}

void LoopbackServer::serve(const RecordedRequest& request, ScriptedReply& reply) {
    std::unique_lock lock(mutex_);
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
        auto handler = route.handler_;
        lock.unlock();
        reply = handler(request);
        lock.lock();
    } else {
        reply = route.replyFor(request);
    }
    if (reply.neverAnswer) {
        changed_.wait(lock, [this] { return stopping_; });
        reply.status = 503;
        reply.body.clear();
        reply.closeMidBody = false;
        reply.headers.emplace_back("Connection", "close");
        return;
    }
    if (reply.delay.count() > 0) {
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
    for (const auto& r : requests_) ports.insert(r.remotePort);
    return ports.size();
}

bool LoopbackServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// The server keeps accepted connections alive between requests and would wait
// for the client's next request up to its keep-alive time-out before it can
// stop. Shutting down its own accepted sockets (those whose local end is this
// server's port) ends those waits at once.
void LoopbackServer::shutdownAcceptedSockets() const {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir)) continue;
        struct stat st {};
        if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_in local{};
        socklen_t len = sizeof(local);
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &len) != 0) continue;
        if (local.sin_family != AF_INET || ntohs(local.sin_port) != port_ ||
            local.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
            continue;
        int listening = 0;
        socklen_t optlen = sizeof(listening);
        if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &optlen) == 0 &&
            listening)
            continue;
        ::shutdown(static_cast<int>(fd), SHUT_RDWR);
    }
    ::closedir(dir);
}

void LoopbackServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    for (;;) {
        shutdownAcceptedSockets();
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return listenDone_.load(); }))
            break;
    }
    if (thread_.joinable()) thread_.join();
}

}  // namespace velotra::testing
