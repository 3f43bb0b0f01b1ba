// Queueing images in the HTTP transport: BM_QueueImages/N sends N bulk
// transfers (images) to eight origins that accept connections and never
// answer, as a feed scrolled past many images does, and runs the main loop
// until the places free are taken; the time is the main thread's. The last
// line gives the time per image at 20,000 against 1,000 (goal: at most 1.5):
// a send, a start and a socket event cost the same however many wait.
// BM_TrackerBurst sends 1,000 trackers (plain GETs) to 100 such origins from
// the host's side, between runs of the main loop, as one host event that
// shows an ad with many trackers does; the time is the main thread's in that
// event (the sends), and its line says it against its goal (under 16 ms, one
// frame): the transfers that do not start inside send() start at the loop's
// next run.
#include <velotra/platform/Net/HttpTransport.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/TestAccess.h>

#include <benchmark/benchmark.h>

#include <velotra/bench/RatioReporter.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using velotra::platform::HttpTransport;

// Listening sockets that are never accepted from: a connection completes in
// the backlog and its request is never answered.
std::vector<std::string> listeners(int count) {
    std::vector<std::string> made;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 4096);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        made.push_back("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    }
    return made;
}

const std::vector<std::string>& silentOrigins() {
    static const auto* origins = new std::vector<std::string>(listeners(8));
    return *origins;
}

void BM_QueueImages(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto& origins = silentOrigins();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::string> urls;
    for (std::size_t i = 0; i < count; ++i)
        urls.push_back(origins[i % origins.size()] + "/image/" + std::to_string(i) + ".png");
    auto& loop = velotra::platform::RunLoop::main();
    for (auto _ : state) {
        for (const auto& url : urls) {
            HttpTransport::Request request;
            request.url = url;
            request.limitConnections = true;
            request.timeoutSeconds = 30;
            request.cancelled = cancelled;
            HttpTransport::shared().send(std::move(request), [](HttpTransport::Response) {});
        }
        for (int turn = 0; turn < 4; ++turn) {
            loop.runUntilIdle();
            loop.waitForWork(std::chrono::milliseconds(1));
        }
        state.PauseTiming();
        velotra::testing::HttpTransportTestAccess::reset();
        loop.runUntilIdle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_QueueImages)->Arg(1000)->Arg(20000);

constexpr std::size_t kBurst = 1000;

void BM_TrackerBurst(benchmark::State& state) {
    static const auto* origins = new std::vector<std::string>(listeners(100));
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::string> urls;
    for (std::size_t i = 0; i < kBurst; ++i)
        urls.push_back((*origins)[i % origins->size()] + "/track?n=" + std::to_string(i));
    auto& loop = velotra::platform::RunLoop::main();
    for (auto _ : state) {
        for (const auto& url : urls) {
            HttpTransport::Request request;
            request.url = url;
            request.timeoutSeconds = 30;
            request.cancelled = cancelled;
            HttpTransport::shared().send(std::move(request), [](HttpTransport::Response) {});
        }
        state.PauseTiming();
        loop.runUntilIdle();
        velotra::testing::HttpTransportTestAccess::reset();
        loop.runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrackerBurst)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return velotra::bench::runBenchmarks(argc, argv, [](const velotra::bench::RatioReporter& r) {
        velotra::bench::RatioReporter::printRatio("ratio: ", r.real("BM_QueueImages/20000") / 20000,
                                                  r.real("BM_QueueImages/1000") / 1000,
                                                  " (queueing images, per image, 20,000 / 1,000; goal <= 1.5)");
        if (const double burst = r.real("BM_TrackerBurst"); burst > 0)
            std::printf("tracker burst: %.2f ms of the main thread per burst of 1,000 trackers on 100 origins sent "
                        "between runs of the loop (goal < 16) (median of %zu passes)\n",
                        burst / 1e6, r.passes("BM_TrackerBurst"));
    });
}
