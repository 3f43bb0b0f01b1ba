// Stand-in server for the demo: answers the kit's services on a loopback port.
// Usage: velotra-standin-server <port-file>
// It binds a free port on 127.0.0.1, writes the port to <port-file>, and serves
// until it receives SIGTERM or SIGINT.
#include <httplib.h>

#include "AdSupplyRoutes.h"
#include "InsightRoutes.h"
#include "MediaRoutes.h"
#include "RewardRoutes.h"
#include "SessionRoutes.h"
#include "StoreRoutes.h"
#include "WebPageRoutes.h"

#include <csignal>
#include <cstdio>
#include <fstream>

namespace {
httplib::Server* gServer = nullptr;
void onSignal(int) {
    if (gServer) gServer->stop();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <port-file>\n", argv[0]);
        return 2;
    }
    httplib::Server server;
    gServer = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    standin::registerSessionRoutes(server);
    standin::registerStoreRoutes(server);
    standin::registerInsightRoutes(server);
    standin::registerRewardRoutes(server);
    standin::registerAdSupplyRoutes(server);
    standin::registerWebPageRoutes(server);
    standin::registerMediaRoutes(server);

    int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "cannot bind a loopback port\n");
        return 1;
    }
    {
        std::ofstream out(argv[1]);
        out << port << "\n";
    }
    server.listen_after_bind();
    return 0;
}
