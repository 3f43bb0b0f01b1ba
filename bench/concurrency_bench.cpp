// Many requests in flight: VLTRequest GETs kept at 50 and 200 in flight
// against a lean loopback HTTP server in its own process that answers every
// request after 50 ms, beside raw libcurl's multi handle doing the same
// requests (same URL and headers) at the same number in flight. Runs
// alternate (kit, raw, kit, raw, ...); the lines give each side's requests per
// second, the median ratio (goal: at least 0.95) and the connections the
// server accepted during each side's runs (goal: no more than in flight).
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
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <queue>
#include <string>
#include <vector>

using velotra::Json;
using Steady = std::chrono::steady_clock;

namespace {

constexpr auto kServerDelay = std::chrono::milliseconds(50);
constexpr auto kWindow = std::chrono::milliseconds(1500);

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
// arrived, keep-alive; "GET /stats" answers at once with the number of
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
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due.top().first - Steady::now()).count();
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
                c.in.erase(0, end + 4);
                if (stats) {
                    const std::string body = std::to_string(accepted);
                    c.out += "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
                    flush(fd, c);
                } else {
                    due.emplace(Steady::now() + kServerDelay, fd);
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
};

// VLTRequest GETs, `inFlight` at a time, for one window.
Outcome runKit(int inFlight) {
    auto request = velotra::VLTRequest::requestWithBaseUrl(baseUrl + "/api/v3");
    const long before = acceptedConnections();
    long completed = 0;
    long failures = 0;
    int running = 0;
    const auto end = Steady::now() + kWindow;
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
    for (int i = 0; i < inFlight; ++i) start();
    auto& loop = velotra::platform::RunLoop::main();
    while (running > 0) {
        loop.waitForWork(std::chrono::milliseconds(100));
        loop.runUntilIdle();
    }
    const double seconds = std::chrono::duration<double>(Steady::now() - began).count();
    return {static_cast<double>(completed) / seconds, connectionsSince(before), failures};
}

// Raw libcurl: one multi handle, `inFlight` easy handles, each added again
// when its transfer ends, the same URL and headers as the kit's call.
Outcome runRaw(int inFlight) {
    auto params = velotra::VLTParamsBuilder::defaultParams();
    params->merge(kParams);
    const std::string url = baseUrl + "/api/v3/ads?" + velotra::VLTRequest::formEncode(params->build());
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    for (const auto& [name, value] : velotra::VLTRequestHeaders::defaultHeaders(url))
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    const long before = acceptedConnections();
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(inFlight));
    std::vector<std::string> bodies(static_cast<std::size_t>(inFlight));
    std::vector<CURL*> easies;
    for (int i = 0; i < inFlight; ++i) {
        CURL* e = curl_easy_init();
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &bodies[static_cast<std::size_t>(i)]);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &bodies[static_cast<std::size_t>(i)]);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_multi_add_handle(multi, e);
        easies.push_back(e);
    }
    long completed = 0;
    long failures = 0;
    int running = inFlight;
    const auto began = Steady::now();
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
    const double seconds = std::chrono::duration<double>(Steady::now() - began).count();
    for (CURL* e : easies) curl_easy_cleanup(e);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    return {static_cast<double>(completed) / seconds, connectionsSince(before), failures};
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 3;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--reps=", 7) == 0) reps = std::max(1, std::atoi(argv[i] + 7));
    const Server server = startServer();
    baseUrl = "http://127.0.0.1:" + std::to_string(server.port);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    velotra::platform::log::setSink([](const std::string&) {});
    velotra::Velotra::initializeWithConfig(std::make_shared<velotra::VLTConfig>("bench-app"));

    for (int inFlight : {50, 200}) {
        std::vector<double> kit, raw, ratios;
        long kitConnections = 0, rawConnections = 0, failures = 0;
        for (int pass = 0; pass < reps; ++pass) {
            const Outcome k = runKit(inFlight);
            const Outcome r = runRaw(inFlight);
            kit.push_back(k.perSecond);
            raw.push_back(r.perSecond);
            if (r.perSecond > 0) ratios.push_back(k.perSecond / r.perSecond);
            kitConnections = std::max(kitConnections, k.connections);
            rawConnections = std::max(rawConnections, r.connections);
            failures += k.failures + r.failures;
        }
        using velotra::bench::RatioReporter;
        std::printf("in flight %d, server delay %lld ms: VLTRequest %.0f req/s, raw multi handle %.0f req/s\n", inFlight,
                    static_cast<long long>(kServerDelay.count()), RatioReporter::median(kit), RatioReporter::median(raw));
        std::printf("ratio: %.2f (VLTRequest / raw multi handle at %d in flight; goal >= 0.95) (median of %d passes)\n",
                    RatioReporter::median(ratios), inFlight, reps);
        std::printf("connections per run: VLTRequest %ld, raw %ld (goal: VLTRequest <= %d)%s\n", kitConnections,
                    rawConnections, inFlight, failures ? " - some requests failed" : "");
        std::fflush(stdout);
    }
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    // The kit's HTTP transport releases its handles at exit.
    return 0;
}
