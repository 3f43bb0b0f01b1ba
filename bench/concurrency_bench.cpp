// The two roads a host drives the kit's main loop by, against raw libcurl,
// with a lean loopback HTTP server in its own process:
// - the runUntil road: the host runs RunLoop::runUntil (as run() does);
// - the wake-up road: a host with its own event loop polls
//   RunLoop::wakeUpFileDescriptor() and calls runUntilIdle() when it is
//   readable, as a GLib or Qt host does.
// Sequential VLTRequest GETs answered at once, against raw libcurl's
// curl_easy_perform on one reused handle (goal: at most 1.2 times its time per
// request); and VLTRequest GETs kept at 50 and 200 in flight, answered after
// 50 ms, against raw libcurl's multi handle at the same number in flight
// (goal: at least 0.95 of its requests per second, and no more connections
// than in flight). Same URL and headers on both sides; both parse the JSON
// reply. Runs alternate (runUntil, wake-up, raw, ...); each line gives the
// median ratio and, beside it, the main thread's CPU time per request (the
// kit's whole cost to a host's main thread) for the kit and for raw libcurl.
// Last, the system calls per sequential request on the wake-up road against
// raw libcurl's multi handle driven by a host's poll loop (goal: at most 1.5
// times as many), counted under strace (see "System calls per sequential
// request" below).
// Not a Google Benchmark program: it measures throughput over fixed windows.
#include <velotra/core/Network/VLTHttpClient.h>
#include <velotra/core/Network/VLTParamsBuilder.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/core/Network/VLTRequestHeaders.h>
#include <velotra/core/VLTConfig.h>
#include <velotra/core/Velotra.h>
#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <velotra/bench/RatioReporter.h>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <vector>

using velotra::Json;
using Steady = std::chrono::steady_clock;

namespace {

constexpr auto kServerDelay = std::chrono::milliseconds(50);
// The delay of "GET /soon/...": a reply that is not there yet when the client
// looks right after sending, as on any network.
constexpr auto kShortServerDelay = std::chrono::milliseconds(1);
constexpr auto kWindow = std::chrono::milliseconds(1500);
constexpr auto kSequentialWindow = std::chrono::milliseconds(1000);

// MARK: The lean server (child process)

struct Connection {
    std::string in;
    std::string out;
};

const std::string& replyText() {
    static const std::string text = [] {
        const std::string body = R"({"result":{"ads":[{"id":1,"creative":{"title":"t"}}],"cursor":"c"}})";
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }();
    return text;
}

void flush(int fd, Connection& c) {
    while (!c.out.empty()) {
        ssize_t n = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        c.out.erase(0, static_cast<std::size_t>(n));
    }
}

// Serves until killed: every request is answered kServerDelay after it
// arrived, keep-alive, but "GET /fast/..." at once and "GET /soon/..."
// kShortServerDelay after; "GET /stats" answers at once with the number of
// connections accepted so far (as the body).
[[noreturn]] void serve(int listener) {
    int ep = epoll_create1(0);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listener;
    epoll_ctl(ep, EPOLL_CTL_ADD, listener, &ev);
    std::map<int, Connection> connections;
    using Due = std::pair<Steady::time_point, int>;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
    long accepted = 0;
    std::vector<epoll_event> events(256);
    for (;;) {
        int timeout = -1;
        if (!due.empty()) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(due.top().first - Steady::now()).count();
            timeout = static_cast<int>(std::max<long long>(0, left));
        }
        int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), timeout);
        for (int i = 0; i < n; ++i) {
            int fd = events[static_cast<std::size_t>(i)].data.fd;
            if (fd == listener) {
                for (;;) {
                    int c = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
                    if (c < 0) break;
                    int one = 1;
                    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    ++accepted;
                    connections[c];
                    epoll_event cev{};
                    cev.events = EPOLLIN;
                    cev.data.fd = c;
                    epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
                }
                continue;
            }
            char buffer[8192];
            ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
                ::close(fd);
                connections.erase(fd);
                continue;
            }
            Connection& c = connections[fd];
            c.in.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = c.in.find("\r\n\r\n")) != std::string::npos;) {
                const bool stats = c.in.rfind("GET /stats", 0) == 0;
                const bool fast = c.in.rfind("GET /fast/", 0) == 0;
                const bool soon = c.in.rfind("GET /soon/", 0) == 0;
                c.in.erase(0, end + 4);
                if (stats) {
                    const std::string body = std::to_string(accepted);
                    c.out += "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
                    flush(fd, c);
                } else if (fast) {
                    c.out += replyText();
                    flush(fd, c);
                } else {
                    due.emplace(Steady::now() + (soon ? kShortServerDelay : kServerDelay), fd);
                }
            }
        }
        for (auto now = Steady::now(); !due.empty() && due.top().first <= now; due.pop()) {
            auto it = connections.find(due.top().second);
            if (it == connections.end()) continue;
            it->second.out += replyText();
            flush(it->first, it->second);
        }
    }
}

struct Server {
    pid_t pid = -1;
    int port = 0;
};

// Forks the server before any thread of this process exists.
Server startServer() {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4096) != 0) {
        std::perror("server socket");
        std::exit(1);
    }
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    Server server;
    server.port = ntohs(address.sin_port);
    server.pid = fork();
    if (server.pid == 0) serve(listener);
    ::close(listener);
    return server;
}

// MARK: The two clients

std::string baseUrl;

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

long acceptedConnections() {
    std::string body;
    CURL* easy = curl_easy_init();
    const std::string url = baseUrl + "/stats";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return std::atol(body.c_str()) - 1;  // not this connection
}

// Connections the server accepted since `before` was read, not counting the
// connection that read it.
long connectionsSince(long before) {
    return acceptedConnections() - before - 1;
}

const Json kParams{{"unit_id", "unit-1"}, {"page_size", 20}};

struct Outcome {
    double perSecond = 0;
    long connections = 0;
    long failures = 0;
    double cpuPerRequest = 0;  // seconds of the main thread's CPU
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

enum class Road { RunUntil, WakeUp };

// Runs the main loop the road's way until `finished`.
void drive(Road road, const std::function<bool()>& finished) {
    auto& loop = velotra::platform::RunLoop::main();
    if (road == Road::RunUntil) {
        while (!loop.runUntil(finished, std::chrono::seconds(60))) {
        }
        return;
    }
    // A host's own loop: it waits for the descriptor and lets the kit run.
    const int fd = loop.wakeUpFileDescriptor();
    while (!finished()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) loop.runUntilIdle();
    }
}

// VLTRequest GETs of `path`, `inFlight` at a time, for one window.
Outcome runKit(int inFlight, Road road, const std::string& path, std::chrono::milliseconds window) {
    auto request = velotra::VLTRequest::requestWithBaseUrl(baseUrl + path);
    const long before = acceptedConnections();
    long completed = 0;
    long failures = 0;
    int running = 0;
    const auto end = Steady::now() + window;
    std::function<void()> start = [&] {
        ++running;
        request->get(
            "ads", kParams,
            [&](const Json&) {
                --running;
                ++completed;
                if (Steady::now() < end) start();
            },
            [&](const velotra::VLTError&) {
                --running;
                ++failures;
                if (Steady::now() < end) start();
            });
    };
    const auto began = Steady::now();
    const double cpu = threadCpuSeconds();
    for (int i = 0; i < inFlight; ++i) start();
    drive(road, [&] { return running == 0; });
    const double cpuUsed = threadCpuSeconds() - cpu;
    const double seconds = std::chrono::duration<double>(Steady::now() - began).count();
    return {static_cast<double>(completed) / seconds, connectionsSince(before), failures,
            completed > 0 ? cpuUsed / static_cast<double>(completed) : 0};
}

struct RawRequest {
    std::string url;
    curl_slist* headers = nullptr;
    explicit RawRequest(const std::string& path) {
        auto params = velotra::VLTParamsBuilder::defaultParams();
        params->merge(kParams);
        url = baseUrl + path + "/ads?" + velotra::VLTRequest::formEncode(params->build());
        headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
        for (const auto& [name, value] : velotra::VLTRequestHeaders::defaultHeaders(url))
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    ~RawRequest() { curl_slist_free_all(headers); }
};

// An easy handle for `rq` that appends the reply's body to `body` (also its
// private pointer).
CURL* rawEasy(const RawRequest& rq, std::string* body) {
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, rq.headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, body);
    curl_easy_setopt(e, CURLOPT_PRIVATE, body);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    return e;
}

// Raw libcurl, one request after the other on one reused easy handle.
Outcome runRawSequential(const std::string& path, std::chrono::milliseconds window) {
    RawRequest rq(path);
    const long before = acceptedConnections();
    std::string body;
    CURL* e = rawEasy(rq, &body);
    long completed = 0, failures = 0;
    const auto began = Steady::now();
    const double cpu = threadCpuSeconds();
    const auto end = began + window;
    while (Steady::now() < end) {
        body.clear();
        if (curl_easy_perform(e) == CURLE_OK && !Json::parse(body, nullptr, false).is_discarded()) ++completed;
        else ++failures;
    }
    const double cpuUsed = threadCpuSeconds() - cpu;
    const double seconds = std::chrono::duration<double>(Steady::now() - began).count();
    curl_easy_cleanup(e);
    return {static_cast<double>(completed) / seconds, connectionsSince(before), failures,
            completed > 0 ? cpuUsed / static_cast<double>(completed) : 0};
}

// Raw libcurl: one multi handle, `inFlight` easy handles, each added again
// when its transfer ends, the same URL and headers as the kit's call.
Outcome runRaw(int inFlight) {
    RawRequest rq("/api/v3");
    const long before = acceptedConnections();
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(inFlight));
    std::vector<std::string> bodies(static_cast<std::size_t>(inFlight));
    std::vector<CURL*> easies;
    for (int i = 0; i < inFlight; ++i) {
        CURL* e = rawEasy(rq, &bodies[static_cast<std::size_t>(i)]);
        curl_multi_add_handle(multi, e);
        easies.push_back(e);
    }
    long completed = 0;
    long failures = 0;
    int running = inFlight;
    const auto began = Steady::now();
    const double cpu = threadCpuSeconds();
    const auto end = began + kWindow;
    while (running > 0) {
        int still = 0;
        curl_multi_perform(multi, &still);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* e = msg->easy_handle;
            std::string* body = nullptr;
            curl_easy_getinfo(e, CURLINFO_PRIVATE, &body);
            if (msg->data.result == CURLE_OK) {
                Json reply = Json::parse(*body, nullptr, false);
                if (!reply.is_discarded()) ++completed; else ++failures;
            } else {
                ++failures;
            }
            body->clear();
            curl_multi_remove_handle(multi, e);
            if (Steady::now() < end) curl_multi_add_handle(multi, e); else --running;
        }
        if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    const double cpuUsed = threadCpuSeconds() - cpu;
    const double seconds = std::chrono::duration<double>(Steady::now() - began).count();
    for (CURL* e : easies) curl_easy_cleanup(e);
    curl_multi_cleanup(multi);
    return {static_cast<double>(completed) / seconds, connectionsSince(before), failures,
            completed > 0 ? cpuUsed / static_cast<double>(completed) : 0};
}

// MARK: System calls per sequential request
//
// The program runs itself under strace in a counting mode (--count-calls=ROAD
// --base=URL): one request opens the connection, then kCountedRequests
// sequential GETs run between two marks (writes to no descriptor, whose text
// the trace shows). Every call of the process between the marks counts, from
// any of its threads (the server is another process, not traced). The roads
// (kCountRoads): raw libcurl's multi handle driven by a host's poll loop
// (RawSocketLoop), and the wake-up road with each request sent from the
// previous one's completion (inside the loop's run) or by the host's loop
// once it heard the previous one (between runs, as a host's own event sends
// it); same URL and headers, all parsing the reply. The server answers them
// after kShortServerDelay: at once, the traced client (slowed by the trace)
// would find every reply already there and never wait, unlike on any network.

constexpr long kCountedRequests = 200;
constexpr const char* kBeginMark = "velotra-count-begin";
constexpr const char* kEndMark = "velotra-count-end";
constexpr const char* kCountRoads[] = {"raw-multi", "wake-up-chained", "wake-up-host"};
constexpr const char* kCountRoadNames[] = {"raw multi", "wake-up road, each sent from the last one's completion",
                                           "wake-up road, each sent by the host between runs"};

void traceMark(const char* text) {
    [[maybe_unused]] auto n = ::write(-1, text, std::strlen(text));
}

// `count` sequential VLTRequest GETs answered soon, on the wake-up road, the
// first sent by the host's loop and each next one by it too (`byHost`) or
// from the previous one's completion; false when one failed.
bool kitSequential(long count, bool byHost) {
    auto& loop = velotra::platform::RunLoop::main();
    auto request = velotra::VLTRequest::requestWithBaseUrl(baseUrl + "/soon/api/v3");
    long sent = 0;
    long finished = 0;
    bool failed = false;
    std::function<void()> send = [&] {
        ++sent;
        request->get(
            "ads", kParams,
            [&](const Json&) {
                ++finished;
                if (!byHost && sent < count) send();
            },
            [&](const velotra::VLTError&) {
                failed = true;
                sent = finished = count;
            });
    };
    const int fd = loop.wakeUpFileDescriptor();
    while (finished < count) {
        if (sent == finished) send();
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) loop.runUntilIdle();
    }
    return !failed;
}

// Raw libcurl's multi handle on its socket interface, as a host's poll loop
// drives it: a poll on the sockets libcurl asks for, with libcurl's time-out,
// then curl_multi_socket_action for each ready socket or for the time-out (at
// once, with no poll, when the time-out is zero).
class RawSocketLoop {
public:
    RawSocketLoop() : multi_(curl_multi_init()) {
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, onSocket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, onTimer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    }
    ~RawSocketLoop() { curl_multi_cleanup(multi_); }
    RawSocketLoop(const RawSocketLoop&) = delete;
    RawSocketLoop& operator=(const RawSocketLoop&) = delete;

    // `count` sequential GETs of `e`, whose body goes to `body`; false when
    // one failed.
    bool run(CURL* e, std::string& body, long count) {
        bool ok = true;
        for (long i = 0; i < count; ++i) {
            body.clear();
            curl_multi_add_handle(multi_, e);
            for (bool done = false; !done;) {
                turn();
                int queued = 0;
                while (const CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
                    done = true;
                    ok = ok && msg->data.result == CURLE_OK && !Json::parse(body, nullptr, false).is_discarded();
                }
            }
            curl_multi_remove_handle(multi_, e);
        }
        return ok;
    }

private:
    void turn() {
        int running = 0;
        if (timeoutMs_ == 0) {
            timeoutMs_ = -1;
            curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
            return;
        }
        std::vector<pollfd> fds;
        for (const auto& [fd, events] : sockets_) fds.push_back({fd, events, 0});
        const int timeout = timeoutMs_ < 0 ? 100 : static_cast<int>(timeoutMs_);
        if (::poll(fds.data(), fds.size(), timeout) <= 0) {
            curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
            return;
        }
        for (const pollfd& p : fds) {
            if (!p.revents) continue;
            const int mask = ((p.revents & (POLLIN | POLLHUP)) ? CURL_CSELECT_IN : 0) |
                             ((p.revents & POLLOUT) ? CURL_CSELECT_OUT : 0) |
                             ((p.revents & POLLERR) ? CURL_CSELECT_ERR : 0);
            curl_multi_socket_action(multi_, p.fd, mask, &running);
        }
    }

    static int onSocket(CURL*, curl_socket_t fd, int what, void* user, void*) {
        auto& sockets = static_cast<RawSocketLoop*>(user)->sockets_;
        if (what == CURL_POLL_REMOVE)
            sockets.erase(fd);
        else
            sockets[fd] = static_cast<short>(((what & CURL_POLL_IN) ? POLLIN : 0) | ((what & CURL_POLL_OUT) ? POLLOUT : 0));
        return 0;
    }

    static int onTimer(CURLM*, long ms, void* user) {
        static_cast<RawSocketLoop*>(user)->timeoutMs_ = ms;
        return 0;
    }

    CURLM* multi_;
    std::map<curl_socket_t, short> sockets_;
    long timeoutMs_ = -1;
};

// The counting mode's body: the exit status.
int countCalls(const std::string& road) {
    bool ok = false;
    if (road == kCountRoads[0]) {
        RawRequest rq("/soon/api/v3");
        std::string body;
        RawSocketLoop loop;
        CURL* e = rawEasy(rq, &body);
        ok = loop.run(e, body, 1);
        traceMark(kBeginMark);
        ok = loop.run(e, body, kCountedRequests) && ok;
        traceMark(kEndMark);
        curl_easy_cleanup(e);
    } else if (road == kCountRoads[1] || road == kCountRoads[2]) {
        const bool byHost = road == kCountRoads[2];
        ok = kitSequential(1, byHost);
        traceMark(kBeginMark);
        ok = kitSequential(kCountedRequests, byHost) && ok;
        traceMark(kEndMark);
    }
    return ok ? 0 : 1;
}

struct CallCount {
    long total = 0;
    std::map<std::string, long> byName;
};

// The calls between the marks of an strace -f output file.
CallCount readTrace(const std::string& path) {
    CallCount count;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return count;
    bool counting = false;
    char line[4096];
    while (std::fgets(line, sizeof line, file)) {
        const char* p = line;
        while (*p >= '0' && *p <= '9') ++p;  // the thread's id
        while (*p == ' ') ++p;
        const char* name = p;
        while (*p == '_' || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')) ++p;
        if (p == name || *p != '(') continue;  // "<... resumed>", signals, exits
        if (std::strstr(line, kBeginMark)) {
            counting = true;
            continue;
        }
        if (std::strstr(line, kEndMark)) break;
        if (!counting) continue;
        ++count.total;
        ++count.byName[std::string(name, p)];
    }
    std::fclose(file);
    return count;
}

// Runs this program under strace in the counting mode for `road`; the
// reason it could not in `error`.
std::optional<CallCount> traceRoad(const char* road, std::string& error) {
    char selfPath[4096];
    const ssize_t length = ::readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
    char tracePath[] = "/tmp/velotra-calls-XXXXXX";
    const int traceFd = ::mkstemp(tracePath);
    if (length <= 0 || traceFd < 0) {
        error = "no trace file";
        return std::nullopt;
    }
    ::close(traceFd);
    selfPath[length] = '\0';
    std::vector<std::string> args{"strace",  "-f", "-qq", "-o", tracePath, selfPath, std::string("--count-calls=") + road,
                                  "--base=" + baseUrl};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = 0;
    std::optional<CallCount> count;
    if (const int spawned = ::posix_spawnp(&pid, "strace", nullptr, nullptr, argv.data(), environ); spawned != 0)
        error = spawned == ENOENT ? "strace is not installed" : std::strerror(spawned);
    else if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        error = "the traced run failed";
    else if (auto c = readTrace(tracePath); c.total > 0)
        count = std::move(c);
    else
        error = "no marks in the trace";
    ::unlink(tracePath);
    return count;
}

// Prints the system calls per sequential request of each of the kit's roads,
// their ratio to raw multi's and its goal, and each road's calls by name (its
// median pass's).
void reportCalls(int reps) {
    using velotra::bench::RatioReporter;
    constexpr int kRoads = 3;
    std::vector<double> perRequest[kRoads], ratios[kRoads];
    std::vector<CallCount> passes[kRoads];
    for (int pass = 0; pass < reps; ++pass) {
        for (int r = 0; r < kRoads; ++r) {
            std::string error;
            auto count = traceRoad(kCountRoads[r], error);
            if (!count) {
                std::printf("sequential GET, system calls per request: not measured (%s)\n", error.c_str());
                return;
            }
            perRequest[r].push_back(static_cast<double>(count->total) / kCountedRequests);
            passes[r].push_back(std::move(*count));
            if (r > 0) ratios[r].push_back(perRequest[r].back() / perRequest[0].back());
        }
    }
    const double raw = RatioReporter::median(perRequest[0]);
    for (int r = 1; r < kRoads; ++r)
        std::printf("sequential GET, %s: %.2f system calls per request, %.2fx raw multi's %.2f (goal <= 1.5) "
                    "(median of %d passes)\n",
                    kCountRoadNames[r], RatioReporter::median(perRequest[r]), RatioReporter::median(ratios[r]), raw,
                    reps);
    for (int r = 0; r < kRoads; ++r) {
        auto& all = passes[r];
        std::sort(all.begin(), all.end(), [](const CallCount& a, const CallCount& b) { return a.total < b.total; });
        std::vector<std::pair<long, std::string>> names;
        for (const auto& [name, n] : all[all.size() / 2].byName) names.emplace_back(-n, name);
        std::sort(names.begin(), names.end());
        std::printf("  calls per request, %s:", kCountRoads[r]);
        for (const auto& [n, name] : names)
            std::printf(" %s %.2f", name.c_str(), static_cast<double>(-n) / kCountedRequests);
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 3;
    const char* countRoad = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--reps=", 7) == 0) reps = std::max(1, std::atoi(argv[i] + 7));
        if (std::strncmp(argv[i], "--count-calls=", 14) == 0) countRoad = argv[i] + 14;
        if (std::strncmp(argv[i], "--base=", 7) == 0) baseUrl = argv[i] + 7;
    }
    Server server;
    if (!countRoad) {
        server = startServer();
        baseUrl = "http://127.0.0.1:" + std::to_string(server.port);
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    velotra::platform::log::setSink([](const std::string&) {});
    velotra::Velotra::initializeWithConfig(std::make_shared<velotra::VLTConfig>("bench-app"));
    if (countRoad) return countCalls(countRoad);

    using velotra::bench::RatioReporter;
    const char* roadNames[] = {"runUntil road", "wake-up road"};
    // One scenario: each road and raw libcurl in turn, `reps` times.
    struct Side {
        std::vector<double> perSecond, ratios, cpu;
        long connections = 0, failures = 0;
    };
    auto report = [&](const char* what, bool sequential, int inFlight, Side (&kit)[2], Side& raw) {
        const double rawCpu = RatioReporter::median(raw.cpu) * 1e6;
        for (int r = 0; r < 2; ++r) {
            const double ratio = RatioReporter::median(kit[r].ratios);
            if (sequential)
                std::printf("%s, %s: %.2fx raw libcurl's time per request (goal <= 1.2); main thread %.1f us CPU per "
                            "request (raw %.1f us) (median of %d passes)%s\n",
                            what, roadNames[r], ratio, RatioReporter::median(kit[r].cpu) * 1e6, rawCpu, reps,
                            kit[r].failures ? " - some requests failed" : "");
            else
                std::printf("%s, %s: %.2f of raw multi's requests per second (goal >= 0.95; %.0f against %.0f "
                            "req/s); main thread %.1f us CPU per request (raw %.1f us); connections %ld (raw %ld, "
                            "goal <= %d) (median of %d passes)%s\n",
                            what, roadNames[r], ratio, RatioReporter::median(kit[r].perSecond),
                            RatioReporter::median(raw.perSecond), RatioReporter::median(kit[r].cpu) * 1e6, rawCpu,
                            kit[r].connections, raw.connections, inFlight, reps,
                            kit[r].failures || raw.failures ? " - some requests failed" : "");
        }
        std::fflush(stdout);
    };
    auto add = [](Side& side, const Outcome& o) {
        side.perSecond.push_back(o.perSecond);
        side.cpu.push_back(o.cpuPerRequest);
        side.connections = std::max(side.connections, o.connections);
        side.failures += o.failures;
    };

    {
        Side kit[2], raw;
        for (int pass = 0; pass < reps; ++pass) {
            Outcome k[2];
            for (int r = 0; r < 2; ++r) k[r] = runKit(1, static_cast<Road>(r), "/fast/api/v3", kSequentialWindow);
            const Outcome w = runRawSequential("/fast/api/v3", kSequentialWindow);
            add(raw, w);
            for (int r = 0; r < 2; ++r) {
                add(kit[r], k[r]);
                if (k[r].perSecond > 0) kit[r].ratios.push_back(w.perSecond / k[r].perSecond);
            }
        }
        report("sequential GET", true, 1, kit, raw);
    }
    for (int inFlight : {50, 200}) {
        Side kit[2], raw;
        for (int pass = 0; pass < reps; ++pass) {
            Outcome k[2];
            for (int r = 0; r < 2; ++r) k[r] = runKit(inFlight, static_cast<Road>(r), "/api/v3", kWindow);
            const Outcome w = runRaw(inFlight);
            add(raw, w);
            for (int r = 0; r < 2; ++r) {
                add(kit[r], k[r]);
                if (w.perSecond > 0) kit[r].ratios.push_back(k[r].perSecond / w.perSecond);
            }
        }
        char what[64];
        std::snprintf(what, sizeof what, "in flight %d, server delay %lld ms", inFlight,
                      static_cast<long long>(kServerDelay.count()));
        report(what, false, inFlight, kit, raw);
    }
    reportCalls(reps);
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    // The kit's HTTP transport leaves its handles to the system at exit.
    return 0;
}
