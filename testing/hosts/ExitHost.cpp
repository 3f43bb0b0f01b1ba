// A host of the platform library that makes HTTP requests, prints what it
// got (buffered: the output reaches a pipe only if the process ends well) and
// returns from main. It drives the main run loop the way its first argument
// says:
//   run          RunLoop::run(), stopped by the completion
//   runUntil     RunLoop::runUntil()
//   wakeUpBefore the wake-up descriptor, made before the first request, in a
//                poll loop of its own
//   wakeUpAfter  one request through runUntil, then the wake-up descriptor
//                for a second one
// Usage: velotra-exit-host <road> <url>. Built with the tests, which run it
// and expect status 0 and the printed replies.
#include <velotra/platform/Net/HttpTransport.h>
#include <velotra/platform/RunLoop/RunLoop.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <string>

using velotra::platform::HttpTransport;
using velotra::platform::RunLoop;

namespace {

void request(const std::string& url, bool& done) {
    HttpTransport::Request rq;
    rq.url = url;
    rq.timeoutSeconds = 10;
    HttpTransport::shared().send(std::move(rq), [&done](HttpTransport::Response response) {
        std::printf("reply %lld %s%s\n", static_cast<long long>(response.statusCode), response.body.c_str(),
                    response.error ? response.error->message.c_str() : "");
        done = true;
    });
}

bool pollUntil(int fd, const bool& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) RunLoop::main().runUntilIdle();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s run|runUntil|wakeUpBefore|wakeUpAfter <url>\n", argv[0]);
        return 2;
    }
    const std::string road = argv[1];
    const std::string url = argv[2];
    auto& loop = RunLoop::main();
    bool done = false;
    if (road == "run") {
        request(url, done);
        // A check on the loop's own timer stops it once the reply is in.
        auto check = loop.scheduleTimer(std::chrono::milliseconds(1), true, velotra::platform::TimerMode::Common,
                                        [&] { if (done) RunLoop::main().stop(); });
        loop.run();
        check->invalidate();
    } else if (road == "runUntil") {
        request(url, done);
        if (!loop.runUntil([&] { return done; }, std::chrono::seconds(10))) return 3;
    } else if (road == "wakeUpBefore") {
        const int fd = loop.wakeUpFileDescriptor();
        if (fd < 0) return 4;
        request(url, done);
        if (!pollUntil(fd, done)) return 3;
    } else if (road == "wakeUpAfter") {
        request(url, done);
        if (!loop.runUntil([&] { return done; }, std::chrono::seconds(10))) return 3;
        const int fd = loop.wakeUpFileDescriptor();
        if (fd < 0) return 4;
        done = false;
        request(url, done);
        if (!pollUntil(fd, done)) return 3;
    } else {
        std::fprintf(stderr, "unknown road %s\n", road.c_str());
        return 2;
    }
    std::printf("returning from main\n");
    return 0;
}
