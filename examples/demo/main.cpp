// The demo host: initialises the kit and walks its main road against the
// stand-in server whose addresses scripts/demo.sh puts in the environment.
#include "platform/RunLoop.h"

#include <cstdio>

int main() {
    std::printf("Velotra demo\n");
    velotra::platform::RunLoop::main().runUntilIdle();
    return 0;
}
